/* A C program as one written for the Linux GPIB library: ib.h names, the status
   variables, a query on the default bus. Returns 0 when everything answered as it must. */
#include <gpibsim/ni488.h>

#include <string.h>

int c_program_query(char* reply, long size) {
  int ud = ibdev(0, 7, NO_SAD, T1s, 1, 0);
  if (ud < 0) return 1;
  if (ibwrt(ud, "*IDN?", 5) & ERR) return 2;
  if (ibcnt != 5 || !(ibsta & CMPL)) return 3;
  if (ibrd(ud, reply, size - 1) & ERR) return 4;
  if (!(ibsta & END) || ibcntl <= 0) return 5;
  reply[ibcntl] = '\0';
  ibrd(ud, reply + ibcntl, 1);
  if ((ibsta & (ERR | TIMO | CMPL)) != (ERR | TIMO | CMPL) || iberr != EABO) return 6;
  if (ibonl(ud, 0) & ERR) return 7;
  return ThreadIberr() == 0 ? 0 : 8;
}

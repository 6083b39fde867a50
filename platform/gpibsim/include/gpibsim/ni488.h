// The NI-488.2 programming interface as the simulated bus library exports it: the status
// word, error numbers, timeout codes, configuration options, bus lines and the 488.2
// address lists, with the values and prototypes of the Linux GPIB library.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

/* Status word (ibsta). */
enum {
  DCAS = 0x0001, DTAS = 0x0002, LACS = 0x0004, TACS = 0x0008,
  ATN = 0x0010,  CIC = 0x0020,  REM = 0x0040,  LOK = 0x0080,
  CMPL = 0x0100, EVENT = 0x0200, SPOLL = 0x0400, RQS = 0x0800,
  SRQI = 0x1000, END = 0x2000,  TIMO = 0x4000, ERR = 0x8000
};

/* Error numbers (iberr), valid while ERR is set. */
enum {
  EDVR = 0, ECIC = 1, ENOL = 2, EADR = 3, EARG = 4, ESAC = 5, EABO = 6, ENEB = 7,
  EDMA = 8, EOIP = 10, ECAP = 11, EFSO = 12, EBUS = 14, ESTB = 15, ESRQ = 16, ETAB = 20
};

/* Timeout codes for ibdev, ibtmo and option IbcTMO. */
enum {
  TNONE = 0, T10us = 1, T30us = 2, T100us = 3, T300us = 4, T1ms = 5, T3ms = 6,
  T10ms = 7, T30ms = 8, T100ms = 9, T300ms = 10, T1s = 11, T3s = 12, T10s = 13,
  T30s = 14, T100s = 15, T300s = 16, T1000s = 17
};

/* End-of-string mode bits, or'ed with the end-of-string byte for ibeos and ibdev. */
enum { REOS = 0x0400, XEOS = 0x0800, BIN = 0x1000 };

/* Secondary address arguments. */
enum { NO_SAD = 0, ALL_SAD = -1 };

/* Options of ibask and ibconfig. */
enum {
  IbcPAD = 0x0001, IbcSAD = 0x0002, IbcTMO = 0x0003, IbcEOT = 0x0004, IbcPPC = 0x0005,
  IbcREADDR = 0x0006, IbcAUTOPOLL = 0x0007, IbcCICPROT = 0x0008, IbcIRQ = 0x0009,
  IbcSC = 0x000a, IbcSRE = 0x000b, IbcEOSrd = 0x000c, IbcEOSwrt = 0x000d,
  IbcEOScmp = 0x000e, IbcEOSchar = 0x000f, IbcPP2 = 0x0010, IbcTIMING = 0x0011,
  IbcDMA = 0x0012, IbcReadAdjust = 0x0013, IbcWriteAdjust = 0x0014,
  IbcEventQueue = 0x0015, IbcSPollBit = 0x0016, IbcSendLLO = 0x0017,
  IbcSPollTime = 0x0018, IbcPPollTime = 0x0019, IbcEndBitIsNormal = 0x001a,
  IbcUnAddr = 0x001b, IbcHSCableLength = 0x001f, IbcIst = 0x0020, IbcRsv = 0x0021,
  IbcBNA = 0x0200
};

/* iblines: the low byte says which lines can be monitored, the high byte which are asserted. */
enum {
  ValidDAV = 0x01, ValidNDAC = 0x02, ValidNRFD = 0x04, ValidIFC = 0x08,
  ValidREN = 0x10, ValidSRQ = 0x20, ValidATN = 0x40, ValidEOI = 0x80,
  BusDAV = 0x0100, BusNDAC = 0x0200, BusNRFD = 0x0400, BusIFC = 0x0800,
  BusREN = 0x1000, BusSRQ = 0x2000, BusATN = 0x4000, BusEOI = 0x8000
};

/* Serial poll status byte. */
enum { MAV = 0x10, ESB = 0x20, RQS_BIT = 0x40 };

/* GPIB command bytes understood by ibcmd. */
enum {
  GTL = 0x01, SDC = 0x04, PPC_CMD = 0x05, GET = 0x08, TCT = 0x09, LLO = 0x11,
  DCL = 0x14, PPU = 0x15, SPE = 0x18, SPD = 0x19, UNL = 0x3f, UNT = 0x5f
};

/* 488.2 address: primary address in the low byte, secondary (0x60-0x7e, or 0) in the high
   byte. Address lists end with NOADDR. */
typedef unsigned short Addr4882_t;
enum { NOADDR = 0xffff };
/* Receive termination: stop at END rather than at a byte value. */
enum { STOPend = 0x0100 };

static inline Addr4882_t MakeAddr(unsigned int pad, unsigned int sad) {
  return (Addr4882_t)((pad & 0xff) | ((sad & 0xff) << 8));
}
static inline unsigned int GetPAD(Addr4882_t address) { return address & 0xff; }
static inline unsigned int GetSAD(Addr4882_t address) { return (address >> 8) & 0xff; }

#pragma GCC visibility push(default)

/* The status of the last call made by any thread, as the Windows library names them. */
extern int user_ibsta;
extern int user_iberr;
extern int user_ibcnt;
extern long user_ibcntl;

/* The status of the calling thread's last call. */
int ThreadIbsta(void);
int ThreadIberr(void);
int ThreadIbcnt(void);
long ThreadIbcntl(void);

/* Traditional (488.1) calls; each returns the status word. */
int ibask(int ud, int option, int* value);
int ibclr(int ud);
int ibcmd(int ud, const void* commands, long count);
int ibconfig(int ud, int option, int value);
int ibdev(int board_index, int pad, int sad, int timo, int send_eoi, int eos);
int ibeos(int ud, int v);
int ibeot(int ud, int v);
int ibfindA(const char* name);
int iblines(int ud, short* line_status);
int ibln(int ud, int pad, int sad, short* found_listener);
int ibloc(int ud);
int ibonl(int ud, int online);
int ibrd(int ud, void* buffer, long count);
int ibrsp(int ud, char* spr);
int ibsic(int ud);
int ibsre(int ud, int v);
int ibtmo(int ud, int v);
int ibtrg(int ud);
int ibwait(int ud, int mask);
int ibwrt(int ud, const void* buffer, long count);

/* 488.2 calls on a board index. */
void FindLstn(int board, const Addr4882_t pad_list[], Addr4882_t result_list[], int max_results);
void PassControl(int board, Addr4882_t address);
void Receive(int board, Addr4882_t address, void* buffer, long count, int termination);
void SendIFC(int board);
void Trigger(int board, Addr4882_t address);
void TriggerList(int board, const Addr4882_t address_list[]);

/* Simulation control, not part of NI-488.2: rebuilds the bus from QOR_GPIBSIM_CONFIG and
   QOR_GPIBSIM_TRACE as they are now, dropping every descriptor. Returns 0, or -1 with the
   reason in gpibsim_config_error(). */
int gpibsim_reload(void);
const char* gpibsim_config_error(void);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

// The NI-488.2 programming interface as the simulated bus library exports it: the whole
// API of the Linux GPIB library's ib.h (status word, error numbers, timeout codes,
// configuration options, bus lines, command bytes, 488.2 address lists, the status
// variables and every entry point) with its names, values and prototypes, so that a
// program written for that library builds and runs against this one unchanged.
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
enum { EOS_MASK = 0x1c00, REOS = 0x0400, XEOS = 0x0800, BIN = 0x1000 };

/* Secondary address arguments. */
enum { NO_SAD = 0, ALL_SAD = -1 };

/* Options of ibask (Iba...) and ibconfig (Ibc...). */
enum {
  IbcPAD = 0x0001, IbcSAD = 0x0002, IbcTMO = 0x0003, IbcEOT = 0x0004, IbcPPC = 0x0005,
  IbcREADDR = 0x0006, IbcAUTOPOLL = 0x0007, IbcCICPROT = 0x0008, IbcIRQ = 0x0009,
  IbcSC = 0x000a, IbcSRE = 0x000b, IbcEOSrd = 0x000c, IbcEOSwrt = 0x000d,
  IbcEOScmp = 0x000e, IbcEOSchar = 0x000f, IbcPP2 = 0x0010, IbcTIMING = 0x0011,
  IbcDMA = 0x0012, IbcReadAdjust = 0x0013, IbcWriteAdjust = 0x0014,
  IbcEventQueue = 0x0015, IbcSPollBit = 0x0016, IbcSpollBit = 0x0016, IbcSendLLO = 0x0017,
  IbcSPollTime = 0x0018, IbcPPollTime = 0x0019, IbcEndBitIsNormal = 0x001a,
  IbcUnAddr = 0x001b, IbcHSCableLength = 0x001f, IbcIst = 0x0020, IbcRsv = 0x0021,
  IbcBNA = 0x0200
};
enum {
  IbaPAD = 0x0001, IbaSAD = 0x0002, IbaTMO = 0x0003, IbaEOT = 0x0004, IbaPPC = 0x0005,
  IbaREADDR = 0x0006, IbaAUTOPOLL = 0x0007, IbaCICPROT = 0x0008, IbaIRQ = 0x0009,
  IbaSC = 0x000a, IbaSRE = 0x000b, IbaEOSrd = 0x000c, IbaEOSwrt = 0x000d,
  IbaEOScmp = 0x000e, IbaEOSchar = 0x000f, IbaPP2 = 0x0010, IbaTIMING = 0x0011,
  IbaDMA = 0x0012, IbaReadAdjust = 0x0013, IbaWriteAdjust = 0x0014,
  IbaEventQueue = 0x0015, IbaSPollBit = 0x0016, IbaSpollBit = 0x0016, IbaSendLLO = 0x0017,
  IbaSPollTime = 0x0018, IbaPPollTime = 0x0019, IbaEndBitIsNormal = 0x001a,
  IbaUnAddr = 0x001b, IbaHSCableLength = 0x001f, IbaIst = 0x0020, IbaRsv = 0x0021,
  IbaBNA = 0x0200
};

/* T1 delays for IbcTIMING. */
enum { T1_DELAY_2000ns = 1, T1_DELAY_500ns = 2, T1_DELAY_350ns = 3 };

/* iblines: the low byte says which lines can be monitored, the high byte which are asserted. */
enum {
  ValidDAV = 0x01, ValidNDAC = 0x02, ValidNRFD = 0x04, ValidIFC = 0x08,
  ValidREN = 0x10, ValidSRQ = 0x20, ValidATN = 0x40, ValidEOI = 0x80, ValidALL = 0xff,
  BusDAV = 0x0100, BusNDAC = 0x0200, BusNRFD = 0x0400, BusIFC = 0x0800,
  BusREN = 0x1000, BusSRQ = 0x2000, BusATN = 0x4000, BusEOI = 0x8000
};

/* Serial poll status byte. */
enum { MAV = 0x10, ESB = 0x20, RQS_BIT = 0x40 };
enum { IbStbRQS = 0x40, IbStbESB = 0x20, IbStbMAV = 0x10 };

/* GPIB command bytes for ibcmd and SendCmds. PPC_CMD is this library's older name of
   PPConfig. */
enum {
  GTL = 0x01, SDC = 0x04, PPConfig = 0x05, PPC_CMD = 0x05, GET = 0x08, TCT = 0x09,
  LLO = 0x11, DCL = 0x14, PPU = 0x15, SPE = 0x18, SPD = 0x19, LAD = 0x20, UNL = 0x3f,
  TAD = 0x40, UNT = 0x5f, SAD = 0x60, PPE = 0x60, PPD = 0x70
};
/* Parallel poll enable bits. */
enum { PPC_DISABLE = 0x10, PPC_SENSE = 0x08, PPC_DIO_MASK = 0x07 };

static inline unsigned char MLA(unsigned int address) { return (unsigned char)(address | LAD); }
static inline unsigned char MTA(unsigned int address) { return (unsigned char)(address | TAD); }
static inline unsigned char MSA(unsigned int address) { return (unsigned char)(address | SAD); }
static inline unsigned char PPE_byte(unsigned int dio_line, int sense) {
  return (unsigned char)(PPE | (sense ? PPC_SENSE : 0) | ((dio_line - 1) & PPC_DIO_MASK));
}

/* Events of ibevent. */
enum { EventNone = 0, EventDevTrg = 1, EventDevClr = 2, EventIFC = 3 };

/* 488.2 address: primary address in the low byte, secondary (0x60-0x7e, or 0) in the high
   byte. Address lists end with NOADDR. */
typedef unsigned short Addr4882_t;
enum { NOADDR = 0xffff };
/* Receive termination: stop at END rather than at a byte value. */
enum { STOPend = 0x0100 };
/* End of a send: no EOI, EOI with the last byte, or a line feed with EOI after the data. */
enum { NULLend = 0, DABend = 1, NLend = 2 };

static inline Addr4882_t MakeAddr(unsigned int pad, unsigned int sad) {
  return (Addr4882_t)((pad & 0xff) | ((sad & 0xff) << 8));
}
static inline unsigned int GetPAD(Addr4882_t address) { return address & 0xff; }
static inline unsigned int GetSAD(Addr4882_t address) { return (address >> 8) & 0xff; }

#pragma GCC visibility push(default)

/* The status of the last call made by any thread: the Linux names, and the Windows
   library's names of the same values. */
extern volatile int ibsta;
extern volatile int iberr;
extern volatile int ibcnt;
extern volatile long ibcntl;
extern int user_ibsta;
extern int user_iberr;
extern int user_ibcnt;
extern long user_ibcntl;

/* The status of the calling thread's last call, and of its last asynchronous I/O. */
int ThreadIbsta(void);
int ThreadIberr(void);
int ThreadIbcnt(void);
long ThreadIbcntl(void);
int AsyncIbsta(void);
int AsyncIberr(void);
int AsyncIbcnt(void);
long AsyncIbcntl(void);

/* Traditional (488.1) calls; each returns the status word. */
int ibask(int ud, int option, int* value);
int ibbna(int ud, const char* board_name);
int ibcac(int ud, int synchronous);
int ibclr(int ud);
int ibcmd(int ud, const void* commands, long count);
int ibcmda(int ud, const void* commands, long count);
int ibconfig(int ud, int option, int value);
int ibdev(int board_index, int pad, int sad, int timo, int send_eoi, int eos);
int ibdma(int ud, int v);
int ibeos(int ud, int v);
int ibeot(int ud, int v);
int ibevent(int ud, short* event);
int ibfind(const char* name);
int ibfindA(const char* name);
int ibgts(int ud, int shadow_handshake);
int ibist(int ud, int ist);
int iblines(int ud, short* line_status);
int ibln(int ud, int pad, int sad, short* found_listener);
int ibloc(int ud);
int ibonl(int ud, int online);
int ibpad(int ud, int pad);
int ibpct(int ud);
int ibppc(int ud, int configuration);
int ibrd(int ud, void* buffer, long count);
int ibrda(int ud, void* buffer, long count);
int ibrdf(int ud, const char* file_path);
int ibrpp(int ud, char* ppoll_result);
int ibrsc(int ud, int request_control);
int ibrsp(int ud, char* spr);
int ibrsv(int ud, int status_byte);
int ibrsv2(int ud, int status_byte, int new_reason_for_service);
int ibsad(int ud, int sad);
int ibsic(int ud);
int ibspb(int ud, short* sp_bytes);
int ibsre(int ud, int v);
int ibstop(int ud);
int ibtmo(int ud, int v);
int ibtrg(int ud);
int ibwait(int ud, int mask);
int ibwrt(int ud, const void* buffer, long count);
int ibwrta(int ud, const void* buffer, long count);
int ibwrtf(int ud, const char* file_path);
void ibvers(char** version);
const char* gpib_error_string(int error);

/* 488.2 calls on a board descriptor. */
void AllSPoll(int board, const Addr4882_t address_list[], short result_list[]);
void AllSpoll(int board, const Addr4882_t address_list[], short result_list[]);
void DevClear(int board, Addr4882_t address);
void DevClearList(int board, const Addr4882_t address_list[]);
void EnableLocal(int board, const Addr4882_t address_list[]);
void EnableRemote(int board, const Addr4882_t address_list[]);
void FindLstn(int board, const Addr4882_t pad_list[], Addr4882_t result_list[], int max_results);
void FindRQS(int board, const Addr4882_t address_list[], short* result);
void PassControl(int board, Addr4882_t address);
void PPoll(int board, short* result);
void PPollConfig(int board, Addr4882_t address, int data_line, int line_sense);
void PPollUnconfig(int board, const Addr4882_t address_list[]);
void RcvRespMsg(int board, void* buffer, long count, int termination);
void ReadStatusByte(int board, Addr4882_t address, short* result);
void Receive(int board, Addr4882_t address, void* buffer, long count, int termination);
void ReceiveSetup(int board, Addr4882_t address);
void ResetSys(int board, const Addr4882_t address_list[]);
void Send(int board, Addr4882_t address, const void* buffer, long count, int eot_mode);
void SendCmds(int board, const void* commands, long count);
void SendDataBytes(int board, const void* buffer, long count, int eot_mode);
void SendIFC(int board);
void SendLLO(int board);
void SendList(int board, const Addr4882_t address_list[], const void* buffer, long count, int eot_mode);
void SendSetup(int board, const Addr4882_t address_list[]);
void SetRWLS(int board, const Addr4882_t address_list[]);
void TestSRQ(int board, short* result);
void TestSys(int board, const Addr4882_t address_list[], short result_list[]);
void Trigger(int board, Addr4882_t address);
void TriggerList(int board, const Addr4882_t address_list[]);
void WaitSRQ(int board, short* result);

/* Simulation control, not part of NI-488.2: rebuilds the bus from QOR_GPIBSIM_CONFIG and
   QOR_GPIBSIM_TRACE as they are now, dropping every descriptor. Returns 0, or -1 with the
   reason in gpibsim_config_error(): the reason the bus could not be built, empty when it
   was, in a buffer that stays valid (also across later reloads) until the library goes. */
int gpibsim_reload(void);
const char* gpibsim_config_error(void);

/* The network front (gpibsim/network_front.h) for programs that load this library at run
   time: serves the bus that QOR_GPIBSIM_CONFIG and QOR_GPIBSIM_TRACE describe now, on host
   from first_port on (0: ports the system picks). Returns the front, or null with the reason
   in gpibsim_serve_error() (valid until the next start). The listing has one
   line per instrument, "<bus address> <model> <port>", and lives as long as the front;
   gpibsim_serve_stop ends the front. */
void* gpibsim_serve_start(const char* host, int first_port);
const char* gpibsim_serve_error(void);
const char* gpibsim_serve_listing(void* front);
void gpibsim_serve_stop(void* front);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

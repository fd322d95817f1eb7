/* A maker's device library, as the tests meet one: the nine C functions of the adapter's
 * library and nothing else, over an adapter of its own. It speaks the adapter's command
 * language but is not our simulator: a 4 MiB memory buffer, the PLL at 25 MHz, one 256-byte
 * EEPROM at 0x57 on I2C bus 1, one PHY at MDIO address 3 with identification registers of its
 * own. It shares no code and no header with the rest of the tree, so that what works over it
 * works over a library we did not write.
 *
 * The environment steers it, read at every call:
 *   MERAKO_MAKER_LOG    a file each call appends one line to ("SendCommand pll getfreq",
 *                       "GetBuffer 4096", "OpenDevice", "SetExternalPowerLevel_3V3").
 *   MERAKO_MAKER_FAULT  "noadapter": OpenDevice finds no adapter (returns 0).
 *                       "unterminated": SendCommand fills the whole answer buffer with 'A',
 *                       no zero byte, and returns 1.
 *                       "result2": every call but OpenDevice and CloseDevice does its work and
 *                       returns 2, which is no success.
 *
 * Built from this one file with switches:
 *   MAKER_NO_SEND      leaves MERAKO_SendCommand out (a library that lacks a function).
 *   MAKER_NO_PUT       leaves MERAKO_PutBuffer out: one lacking a function further down the list.
 *   MAKER_BARE         no C library at all, every call a constant: for builds that have none,
 *                      such as a 32-bit object made only to be refused.
 *   MAKER_STDCALL      the 32-bit Windows stdcall convention instead of cdecl.
 *   MAKER_DEF_EXPORTS  no dllexport: a .def file names the exports (MSVC's decorations).
 *   MAKER_MEMORY_MIB   the memory buffer's size in MiB, 4 unless given (a benchmark reads 32). */
#include <stddef.h>
#include <stdint.h>

#if !defined(MAKER_BARE)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#endif

#if defined(_WIN32)
#if defined(MAKER_DEF_EXPORTS)
#define MAKER_EXPORT
#else
#define MAKER_EXPORT __declspec(dllexport)
#endif
#if defined(MAKER_STDCALL)
#define MAKER_CALL __stdcall
#else
#define MAKER_CALL __cdecl
#endif
#else
#define MAKER_EXPORT __attribute__((visibility("default")))
#define MAKER_CALL
#endif

MAKER_EXPORT int32_t MAKER_CALL MERAKO_OpenDevice(void);
MAKER_EXPORT int32_t MAKER_CALL MERAKO_CloseDevice(void);
#if !defined(MAKER_NO_SEND)
MAKER_EXPORT int32_t MAKER_CALL MERAKO_SendCommand(const char* command, char* answer, int32_t size);
#endif
MAKER_EXPORT int32_t MAKER_CALL MERAKO_GetBuffer(unsigned char* buffer, uint32_t count);
#if !defined(MAKER_NO_PUT)
MAKER_EXPORT int32_t MAKER_CALL MERAKO_PutBuffer(unsigned char* buffer, uint32_t count);
#endif
MAKER_EXPORT int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_Off(void);
MAKER_EXPORT int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_3V3(void);
MAKER_EXPORT int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_2V5(void);
MAKER_EXPORT int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_1V8(void);

#if defined(MAKER_BARE)

/* Loaded only to be refused for its architecture: it never runs, so it holds nothing to run. */
int32_t MAKER_CALL MERAKO_OpenDevice(void)
{
    return 1;
}
int32_t MAKER_CALL MERAKO_CloseDevice(void)
{
    return 1;
}
#if !defined(MAKER_NO_SEND)
int32_t MAKER_CALL MERAKO_SendCommand(const char* command, char* answer, int32_t size)
{
    (void)command;
    if (answer == NULL || size < 5)
        return 0;
    answer[0] = 'O';
    answer[1] = 'K';
    answer[2] = '\r';
    answer[3] = '\n';
    answer[4] = '\0';
    return 1;
}
#endif
int32_t MAKER_CALL MERAKO_GetBuffer(unsigned char* buffer, uint32_t count)
{
    (void)buffer;
    (void)count;
    return 1;
}
#if !defined(MAKER_NO_PUT)
int32_t MAKER_CALL MERAKO_PutBuffer(unsigned char* buffer, uint32_t count)
{
    (void)buffer;
    (void)count;
    return 1;
}
#endif
int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_Off(void)
{
    return 1;
}
int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_3V3(void)
{
    return 1;
}
int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_2V5(void)
{
    return 1;
}
int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_1V8(void)
{
    return 1;
}

#else

/* The memory buffer and the I/O voltage, which every variant has. */
#if !defined(MAKER_MEMORY_MIB)
#define MAKER_MEMORY_MIB 4
#endif
enum { kMemorySize = MAKER_MEMORY_MIB * 1024 * 1024 };

static unsigned char g_memory[kMemorySize];
static int g_open;
static const char* g_voltage = "off";

static int Fault(const char* name)
{
    const char* value = getenv("MERAKO_MAKER_FAULT");
    return value != NULL && strcmp(value, name) == 0;
}

/* What a call returns when it did its work. */
static int32_t Done(void)
{
    return Fault("result2") ? 2 : 1;
}

static void Log(const char* call, const char* detail, size_t length)
{
    const char* path = getenv("MERAKO_MAKER_LOG");
    FILE* file;
    if (path == NULL || *path == '\0')
        return;
    file = fopen(path, "ab");
    if (file == NULL)
        return;
    if (detail != NULL)
        fprintf(file, "%s %.*s\n", call, (int)length, detail);
    else
        fprintf(file, "%s\n", call);
    fclose(file);
}

static void LogCount(const char* call, uint32_t count)
{
    char number[16];
    sprintf(number, "%lu", (unsigned long)count);
    Log(call, number, strlen(number));
}

/* ---- The command interpreter, which a library without MERAKO_SendCommand lacks ---- */

#if !defined(MAKER_NO_SEND)

enum {
    kEepromSize = 256,
    kEepromPage = 16,
    kEepromBus = 1,
    kEepromAddress = 0x57,
    kPhyAddress = 3,
    kPinCount = 16,
    kSlotCount = 24,
    kMaxCommand = 512,
    kMaxArguments = 70,
    kMaxWrite = 64,
    kMaxTransfer = 255,
    /* Room for the longest answer this adapter makes: 255 values of up to four characters. */
    kAnswerRoom = 1100
};

static const uint32_t kDefaultPllHz = 25000000u;
static const uint32_t kMinPllHz = 1000000u;
static const uint32_t kMaxPllHz = 200000000u;
static const uint16_t kPhyControl = 0x3100; /* auto-negotiation, full duplex, 100 Mb/s */
static const uint16_t kPhyStatus = 0x782D;
static const uint16_t kPhyId1 = 0x6B10;
static const uint16_t kPhyId2 = 0x4C71;
static const uint16_t kPhyReset = 0x8000;
/* The EEPROM comes from the maker with its name in the first cells; the rest is erased. */
static const char kEepromSignature[] = "STANDIN1";

static int g_ready;
static uint32_t g_pllHz;
static unsigned char g_eeprom[kEepromSize];
static unsigned g_eepromPointer;
static uint16_t g_phy[32];
static int g_i2cSpeed[2];
/* The last write on each bus: i2c writebuffer sends its bytes, then the memory buffer's. */
static struct {
    int addressed;
    long long address;
    unsigned char bytes[kMaxWrite];
    size_t count;
} g_lastWrite[2];
static struct {
    int chipSelectHigh, clockPolarity, clockPhase, lsbFirst;
    uint32_t hz;
} g_spi;
static int g_pins[kPinCount];
static int g_flashRunning;
static uint32_t g_flashSize;

static void ResetPhy(void)
{
    memset(g_phy, 0, sizeof g_phy);
    g_phy[0] = kPhyControl;
    g_phy[1] = kPhyStatus;
    g_phy[2] = kPhyId1;
    g_phy[3] = kPhyId2;
    g_phy[4] = 0x01E1;
}

/* The adapter's state at power-up, made before its first command; it lasts as long as the
 * process, across close and open, as a device's does while it stays plugged in. */
static void PowerUp(void)
{
    if (g_ready)
        return;
    g_ready = 1;
    g_pllHz = kDefaultPllHz;
    memset(g_eeprom, 0xFF, sizeof g_eeprom);
    memcpy(g_eeprom, kEepromSignature, sizeof kEepromSignature - 1);
    ResetPhy();
    g_spi.hz = 1000000u;
}

typedef struct {
    char* out;
    size_t room;
    size_t length;
} Answer;

static int Put(Answer* a, const char* text)
{
    const size_t n = strlen(text);
    if (a->length + n < a->room) {
        memcpy(a->out + a->length, text, n + 1);
        a->length += n;
    }
    return 1;
}

static void PutNumber(Answer* a, unsigned long value)
{
    char digits[24];
    sprintf(digits, "%lu", value);
    Put(a, digits);
}

static int Error(Answer* a, const char* reason)
{
    a->length = 0;
    a->out[0] = '\0';
    Put(a, "ERR,");
    Put(a, reason);
    return Put(a, "\r\n");
}

static int Ok(Answer* a)
{
    return Put(a, "OK\r\n");
}

/* A number as the adapter reads one: decimal, or hexadecimal after 0x, with an optional sign. */
static int ParseNumber(const char* text, long long* value)
{
    int negative = 0;
    int base = 10;
    long long v = 0;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (*text == '\0')
        return 0;
    for (; *text; ++text) {
        int digit;
        if (*text >= '0' && *text <= '9')
            digit = *text - '0';
        else if (base == 16 && *text >= 'a' && *text <= 'f')
            digit = *text - 'a' + 10;
        else if (base == 16 && *text >= 'A' && *text <= 'F')
            digit = *text - 'A' + 10;
        else
            return 0;
        v = v * base + digit;
        if (v > 0xFFFFFFFFLL)
            return 0;
    }
    *value = negative ? -v : v;
    return 1;
}

typedef struct {
    const char* group;
    const char* verb;
    const char* args[kMaxArguments];
    int count;
} Line;

/* Cuts "group verb a,b,c" in place. False when it has no such shape. */
static int Split(char* text, Line* line)
{
    char* space;
    char* rest;
    memset(line, 0, sizeof *line);
    line->group = text;
    space = strchr(text, ' ');
    if (space == NULL)
        return *text != '\0';
    *space = '\0';
    line->verb = space + 1;
    space = strchr(space + 1, ' ');
    if (space == NULL)
        return *line->verb != '\0';
    *space = '\0';
    rest = space + 1;
    for (;;) {
        char* comma = strchr(rest, ',');
        if (line->count == kMaxArguments)
            return 0;
        line->args[line->count++] = rest;
        if (comma == NULL)
            break;
        *comma = '\0';
        rest = comma + 1;
    }
    return 1;
}

/* The arguments as numbers, when there are from min to max of them and each is a number. */
static int Numbers(const Line* line, int min, int max, long long* values)
{
    int i;
    if (line->count < min || line->count > max)
        return 0;
    for (i = 0; i < line->count; ++i)
        if (!ParseNumber(line->args[i], &values[i]))
            return 0;
    return 1;
}

static int InRange(long long v, long long low, long long high)
{
    return v >= low && v <= high;
}

static int Is(const char* text, const char* word)
{
    return text != NULL && strcmp(text, word) == 0;
}

static int Values(Answer* a, const unsigned char* bytes, size_t count)
{
    size_t i;
    Put(a, "OK");
    for (i = 0; i < count; ++i) {
        Put(a, ",");
        PutNumber(a, bytes[i]);
    }
    return Put(a, "\r\n");
}

static int Value(Answer* a, unsigned long value)
{
    Put(a, "OK,");
    PutNumber(a, value);
    return Put(a, "\r\n");
}

static int IsEeprom(long long bus, long long address)
{
    return bus == kEepromBus && address == kEepromAddress;
}

/* A write to the EEPROM: the cell address, then data that wraps inside its 16-byte page. */
static void EepromWrite(const unsigned char* bytes, size_t count, const unsigned char* more,
                        size_t moreCount)
{
    unsigned page, offset;
    size_t i;
    if (count == 0)
        return;
    g_eepromPointer = bytes[0];
    page = g_eepromPointer - g_eepromPointer % kEepromPage;
    offset = g_eepromPointer - page;
    for (i = 1; i < count + moreCount; ++i) {
        g_eeprom[page + offset] = i < count ? bytes[i] : more[i - count];
        offset = (offset + 1) % kEepromPage;
    }
    if (count + moreCount > 1)
        g_eepromPointer = page + offset;
}

static int I2c(const Line* line, Answer* a)
{
    long long n[kMaxArguments];
    if (Is(line->verb, "scan")) {
        static const unsigned char found[] = {kEepromAddress};
        if (!Numbers(line, 1, 1, n))
            return Error(a, "bad arguments");
        if (!InRange(n[0], 1, 2))
            return Error(a, "no such bus");
        /* Nothing answers on bus 2: the adapter says so with a bare OK. */
        return Values(a, found, n[0] == kEepromBus ? 1 : 0);
    }
    if (Is(line->verb, "configure")) {
        if (!Numbers(line, 2, 2, n))
            return Error(a, "bad arguments");
        if (!InRange(n[0], 1, 2))
            return Error(a, "no such bus");
        if (!InRange(n[1], 0, 2))
            return Error(a, "speed out of range");
        g_i2cSpeed[n[0] - 1] = (int)n[1];
        return Ok(a);
    }
    if (Is(line->verb, "write")) {
        unsigned char bytes[kMaxWrite];
        int i;
        if (!Numbers(line, 2, 2 + kMaxWrite, n))
            return Error(a, "bad arguments");
        if (!InRange(n[0], 1, 2))
            return Error(a, "no such bus");
        for (i = 2; i < line->count; ++i) {
            if (!InRange(n[i], 0, 255))
                return Error(a, "byte out of range");
            bytes[i - 2] = (unsigned char)n[i];
        }
        if (!IsEeprom(n[0], n[1]))
            return Error(a, "nack");
        EepromWrite(bytes, (size_t)(line->count - 2), NULL, 0);
        g_lastWrite[n[0] - 1].addressed = 1;
        g_lastWrite[n[0] - 1].address = n[1];
        memcpy(g_lastWrite[n[0] - 1].bytes, bytes, (size_t)(line->count - 2));
        g_lastWrite[n[0] - 1].count = (size_t)(line->count - 2);
        return Ok(a);
    }
    if (Is(line->verb, "read")) {
        unsigned char bytes[kMaxTransfer];
        long long i;
        if (!Numbers(line, 3, 3, n))
            return Error(a, "bad arguments");
        if (!InRange(n[0], 1, 2))
            return Error(a, "no such bus");
        if (!InRange(n[2], 1, kMaxTransfer))
            return Error(a, "count out of range");
        if (!IsEeprom(n[0], n[1]))
            return Error(a, "nack");
        for (i = 0; i < n[2]; ++i) {
            bytes[i] = g_eeprom[g_eepromPointer];
            g_eepromPointer = (g_eepromPointer + 1) % kEepromSize;
        }
        return Values(a, bytes, (size_t)n[2]);
    }
    if (Is(line->verb, "writebuffer")) {
        if (!Numbers(line, 3, 3, n))
            return Error(a, "bad arguments");
        if (!InRange(n[0], 1, 2))
            return Error(a, "no such bus");
        if (!InRange(n[1], 1, kMemorySize))
            return Error(a, "count out of range");
        if (n[2] != 1)
            return Error(a, "bad arguments");
        if (!g_lastWrite[n[0] - 1].addressed)
            return Error(a, "no device addressed");
        if (!IsEeprom(n[0], g_lastWrite[n[0] - 1].address))
            return Error(a, "nack");
        EepromWrite(g_lastWrite[n[0] - 1].bytes, g_lastWrite[n[0] - 1].count, g_memory,
                    (size_t)n[1]);
        return Ok(a);
    }
    return Error(a, "unknown command");
}

static unsigned char Reverse(unsigned char b)
{
    b = (unsigned char)((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = (unsigned char)((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = (unsigned char)((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

static int Spi(const Line* line, Answer* a)
{
    long long n[kMaxArguments];
    if (Is(line->verb, "configure")) {
        if (!Numbers(line, 6, 6, n))
            return Error(a, "bad arguments");
        if (n[0] != 1)
            return Error(a, "no such bus");
        if (!InRange(n[1], 0, 1) || !InRange(n[2], 0, 1) || !InRange(n[3], 0, 1) ||
            !InRange(n[5], 0, 1))
            return Error(a, "bad mode");
        if (!InRange(n[4], 1000, 25000000))
            return Error(a, "clock out of range");
        g_spi.chipSelectHigh = (int)n[1];
        g_spi.clockPolarity = (int)n[2];
        g_spi.clockPhase = (int)n[3];
        g_spi.hz = (uint32_t)n[4];
        g_spi.lsbFirst = (int)n[5];
        return Ok(a);
    }
    if (Is(line->verb, "read")) {
        unsigned char bytes[kMaxTransfer];
        long long i;
        if (!Numbers(line, 2, 2, n))
            return Error(a, "bad arguments");
        if (n[0] != 1)
            return Error(a, "no such bus");
        if (!InRange(n[1], 1, kMaxTransfer))
            return Error(a, "count out of range");
        /* The device on the bus counts up from 0xC3; a deselected bus reads its pull-ups. */
        for (i = 0; i < n[1]; ++i) {
            const unsigned char b = (unsigned char)(0xC3 + i);
            bytes[i] = g_spi.chipSelectHigh ? 0xFF : g_spi.lsbFirst ? Reverse(b) : b;
        }
        return Values(a, bytes, (size_t)n[1]);
    }
    return Error(a, "unknown command");
}

static int Mdio(const Line* line, Answer* a)
{
    const int read = Is(line->verb, "read");
    long long n[kMaxArguments];
    if (!read && !Is(line->verb, "write"))
        return Error(a, "unknown command");
    if (!Numbers(line, read ? 2 : 3, read ? 2 : 3, n))
        return Error(a, "bad arguments");
    if (!InRange(n[0], 0, 31))
        return Error(a, "phy address out of range");
    if (!InRange(n[1], 0, 31))
        return Error(a, "register out of range");
    if (read)
        return Value(a, n[0] == kPhyAddress ? g_phy[n[1]] : 0xFFFFu);
    if (!InRange(n[2], 0, 0xFFFF))
        return Error(a, "value out of range");
    if (n[0] == kPhyAddress) {
        if (n[1] == 0 && (n[2] & kPhyReset))
            ResetPhy();
        else if (n[1] < 1 || n[1] > 3) /* status and identification are read-only */
            g_phy[n[1]] = (uint16_t)n[2];
    }
    return Ok(a);
}

static int Pll(const Line* line, Answer* a)
{
    long long n[kMaxArguments];
    if (Is(line->verb, "getfreq") && line->count == 0)
        return Value(a, g_pllHz);
    if (Is(line->verb, "setfreq")) {
        if (!Numbers(line, 1, 1, n))
            return Error(a, "bad arguments");
        if (!InRange(n[0], kMinPllHz, kMaxPllHz))
            return Error(a, "frequency out of range");
        g_pllHz = (uint32_t)n[0]; /* this PLL makes any frequency in its range exactly */
        return Ok(a);
    }
    return Error(a, "unknown command");
}

static int Spiflash(const Line* line, Answer* a)
{
    long long n[kMaxArguments];
    if (Is(line->verb, "stop") && line->count == 0) {
        g_flashRunning = 0;
        return Ok(a);
    }
    if (Is(line->verb, "start")) {
        if (!Numbers(line, 1, 1, n))
            return Error(a, "bad arguments");
        if (!InRange(n[0], 1, kMemorySize))
            return Error(a, "size out of range");
        g_flashRunning = 1;
        g_flashSize = (uint32_t)n[0];
        return Ok(a);
    }
    return Error(a, "unknown command");
}

static int Gpio(const Line* line, Answer* a)
{
    long long n[kMaxArguments];
    if (!Is(line->verb, "configure"))
        return Error(a, "unknown command");
    if (!Numbers(line, 2, 2, n))
        return Error(a, "bad arguments");
    if (!InRange(n[0], 0, kPinCount - 1))
        return Error(a, "no such pin");
    if (!InRange(n[1], 0, kSlotCount - 1))
        return Error(a, "function not available on this pin");
    g_pins[n[0]] = (int)n[1];
    return Ok(a);
}

static int Status(Answer* a)
{
    int i;
    Put(a, "OK,voltage ");
    Put(a, g_voltage);
    Put(a, ",pll ");
    PutNumber(a, g_pllHz);
    Put(a, " hz,spiflash ");
    if (g_flashRunning) {
        Put(a, "running ");
        PutNumber(a, g_flashSize);
        Put(a, " bytes");
    } else {
        Put(a, "stopped");
    }
    Put(a, ",i2c speeds ");
    PutNumber(a, (unsigned long)g_i2cSpeed[0]);
    Put(a, " ");
    PutNumber(a, (unsigned long)g_i2cSpeed[1]);
    Put(a, ",spi ");
    PutNumber(a, (unsigned long)g_spi.chipSelectHigh);
    Put(a, " ");
    PutNumber(a, (unsigned long)g_spi.clockPolarity);
    Put(a, " ");
    PutNumber(a, (unsigned long)g_spi.clockPhase);
    Put(a, " ");
    PutNumber(a, g_spi.hz);
    Put(a, g_spi.lsbFirst ? " hz lsb" : " hz msb");
    Put(a, ",pins");
    for (i = 0; i < kPinCount; ++i) {
        Put(a, " ");
        PutNumber(a, (unsigned long)g_pins[i]);
    }
    return Put(a, "\r\n");
}

/* One command, its line end already cut off, to its answer ending in CR LF. */
static int Execute(const char* command, size_t length, Answer* a)
{
    char text[kMaxCommand + 1];
    Line line;
    size_t i;
    if (length > kMaxCommand)
        return Error(a, "command too long");
    for (i = 0; i < length; ++i)
        if ((unsigned char)command[i] < 0x20 || (unsigned char)command[i] > 0x7E)
            return Error(a, "bad character");
    memcpy(text, command, length);
    text[length] = '\0';
    if (strcmp(text, "echo") == 0 || strncmp(text, "echo ", 5) == 0) {
        Put(a, "OK,");
        Put(a, text + (length > 4 ? 5 : 4));
        return Put(a, "\r\n");
    }
    if (!Split(text, &line))
        return Error(a, length == 0 ? "empty command" : "syntax");
    if (line.verb == NULL && Is(line.group, "hello"))
        return Put(a, "OK,MERAKO stand-in adapter of the maker's library\r\n");
    if (line.verb == NULL && Is(line.group, "help"))
        return Put(a, "OK,commands: hello; help; status; echo text; gpio configure pin,slot; "
                      "i2c write|read|scan|configure|writebuffer; spi configure|read; "
                      "mdio read|write; pll getfreq|setfreq; spiflash start|stop\r\n");
    if (line.verb == NULL && Is(line.group, "status"))
        return Status(a);
    if (Is(line.group, "gpio"))
        return Gpio(&line, a);
    if (Is(line.group, "i2c"))
        return I2c(&line, a);
    if (Is(line.group, "spi"))
        return Spi(&line, a);
    if (Is(line.group, "mdio"))
        return Mdio(&line, a);
    if (Is(line.group, "pll"))
        return Pll(&line, a);
    if (Is(line.group, "spiflash"))
        return Spiflash(&line, a);
    return Error(a, "unknown command");
}

int32_t MAKER_CALL MERAKO_SendCommand(const char* command, char* answer, int32_t size)
{
    char text[kAnswerRoom];
    Answer a;
    size_t length;
    if (command == NULL) {
        Log("SendCommand", NULL, 0);
        return 0;
    }
    length = strlen(command);
    while (length > 0 && (command[length - 1] == '\r' || command[length - 1] == '\n'))
        --length;
    Log("SendCommand", command, length);
    if (!g_open || answer == NULL || size <= 0)
        return 0;
    if (Fault("unterminated")) {
        memset(answer, 'A', (size_t)size);
        return 1;
    }
    PowerUp();
    a.out = text;
    a.room = sizeof text;
    a.length = 0;
    text[0] = '\0';
    Execute(command, length, &a);
    /* An answer one byte too long for the caller's buffer gives up its CR; a longer one is not
     * sent at all. */
    if (a.length + 1 > (size_t)size && a.length >= 2 && text[a.length - 2] == '\r') {
        text[a.length - 2] = '\n';
        text[--a.length] = '\0';
    }
    if (a.length + 1 > (size_t)size)
        return 0;
    memcpy(answer, text, a.length + 1);
    return Done();
}

#endif

/* ---- The other functions ---- */

int32_t MAKER_CALL MERAKO_OpenDevice(void)
{
    Log("OpenDevice", NULL, 0);
    if (Fault("noadapter"))
        return 0;
    g_open = 1;
    return 1;
}

int32_t MAKER_CALL MERAKO_CloseDevice(void)
{
    Log("CloseDevice", NULL, 0);
    g_open = 0;
    return 1;
}

int32_t MAKER_CALL MERAKO_GetBuffer(unsigned char* buffer, uint32_t count)
{
    LogCount("GetBuffer", count);
    if (!g_open || count > kMemorySize || (buffer == NULL && count > 0))
        return 0;
    if (count > 0)
        memcpy(buffer, g_memory, count);
    return Done();
}

#if !defined(MAKER_NO_PUT)
int32_t MAKER_CALL MERAKO_PutBuffer(unsigned char* buffer, uint32_t count)
{
    LogCount("PutBuffer", count);
    if (!g_open || count > kMemorySize || (buffer == NULL && count > 0))
        return 0;
    if (count > 0)
        memcpy(g_memory, buffer, count);
    return Done();
}
#endif

static int32_t SetVoltage(const char* call, const char* level)
{
    Log(call, NULL, 0);
    if (!g_open)
        return 0;
    g_voltage = level;
    return Done();
}

int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_Off(void)
{
    return SetVoltage("SetExternalPowerLevel_Off", "off");
}

int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_3V3(void)
{
    return SetVoltage("SetExternalPowerLevel_3V3", "3.3v");
}

int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_2V5(void)
{
    return SetVoltage("SetExternalPowerLevel_2V5", "2.5v");
}

int32_t MAKER_CALL MERAKO_SetExternalPowerLevel_1V8(void)
{
    return SetVoltage("SetExternalPowerLevel_1V8", "1.8v");
}

#endif

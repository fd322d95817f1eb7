/* merako.h: the scripting API of the MERAKO adapter (libmerako.so.1, merako.dll).
 *
 * A handle per adapter; several may be open at once, each with its own link (two simulated
 * adapters are two adapters). One handle is used by one thread at a time; different handles
 * may be used from different threads at once.
 *
 * Every function returns a merako_status. On anything but MERAKO_OK, merako_error(h) gives the
 * cause in words: the operation with its bus, address and register where it has them, then why
 * ("i2c read bus 2 address 0x68 register 0x00: no device answered (ERR,nack)", "pll set:
 * adapter answered: ERR,frequency out of range", "pll get: tcp:127.0.0.1:5555: timed out"). On a
 * refusal merako_answer(h) gives the adapter's whole answer. Values beyond their field give
 * MERAKO_BAD_ARGUMENT with the field named ("MDIO register value 70000 is beyond 16 bits") and
 * nothing is sent. The commands are those of the merako command-line tool, byte for byte.
 *
 * Plain C: no C++ in this header. Exports only merako_*. */
#ifndef MERAKO_H
#define MERAKO_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(MERAKO_BUILDING)
#define MERAKO_EXPORT __declspec(dllexport)
#else
#define MERAKO_EXPORT __declspec(dllimport)
#endif
#else
#define MERAKO_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct merako merako_t;

/* Room for the longest answer (65,536 bytes) and its terminating zero: merako_send's size. */
#define MERAKO_ANSWER_SIZE 65537
/* Room for every address a bus scan can answer: merako_i2c_scan's capacity. */
#define MERAKO_SCAN_SIZE 128

/* MERAKO_OK: done.
 * MERAKO_REFUSED: the adapter answered without "OK" (cause "...: adapter answered: ERR,..."), or
 *   refused the link's request (a memory transfer, the voltage: merako_answer() is its reason),
 *   or answered "OK" with values that cannot be taken: values are read strictly, whole decimal
 *   numbers within their field and exactly as many as asked for, and the cause names what is
 *   wrong ("mdio read phy 1 register 2: the answer's value 70000 is beyond 16 bits (OK,70000)",
 *   "pll get: the answer's value 'abc' is not a number (OK,abc)"). merako_answer() keeps the
 *   answer.
 * MERAKO_NOT_FOUND: no adapter: "none", connection refused, no such port, a peer that is no
 *   adapter.
 * MERAKO_NOT_RESPONDING: the link failed: time-out, closed, bytes that are no reply, or the
 *   adapter of an open handle could not be reached again. The next call reconnects.
 * MERAKO_BAD_ARGUMENT: a value beyond its field, a null pointer, an unparsable adapter string, or
 *   more memory than this machine gives for a transfer ("not enough memory for a transfer of N
 *   bytes"); nothing was sent.
 * MERAKO_NACK: a kind of refusal: no device answered at that address (the adapter's answer
 *   "ERR,nack"; cause "...: no device answered (ERR,nack)"). A caller that tests for anything
 *   but MERAKO_OK takes it as the failure it is; one that tests for MERAKO_REFUSED alone should
 *   test for both. */
typedef enum merako_status {
    MERAKO_OK = 0,
    MERAKO_REFUSED = 1,
    MERAKO_NOT_FOUND = 2,
    MERAKO_NOT_RESPONDING = 3,
    MERAKO_BAD_ARGUMENT = 4,
    MERAKO_NACK = 5
} merako_status;

typedef enum merako_voltage_level {
    MERAKO_VOLTAGE_OFF = 0,
    MERAKO_VOLTAGE_3V3 = 1,
    MERAKO_VOLTAGE_2V5 = 2,
    MERAKO_VOLTAGE_1V8 = 3
} merako_voltage_level;

/* "1.0.0" */
MERAKO_EXPORT const char* merako_version(void);
/* Static text of a status: "ok", "refused", "not found", "not responding", "bad argument",
 * "no device answered" ("unknown status" for any other number). */
MERAKO_EXPORT const char* merako_status_text(merako_status status);

/* adapter: "sim", "tcp:HOST:PORT", "serial:PATH[@BAUD]", "lib:PATH", "none"; NULL or "" means the
 * environment variable MERAKO_DEVICE (unset or empty there: "sim"). On failure *out is NULL and
 * merako_last_error() (thread-local) gives the cause, e.g. "tcp:127.0.0.1:1: connection refused",
 * "serial:/dev/nope: no such file", "bogus: not an adapter (sim, tcp:HOST:PORT, serial:PATH[@BAUD],
 * lib:PATH or none)". An unparsable string is MERAKO_BAD_ARGUMENT; "none" is MERAKO_NOT_FOUND.
 *
 * "lib:PATH" drives the adapter through its maker's device library at PATH (as typed, relative
 * to the current folder): the nine MERAKO_* functions, found by name. A library holds one
 * adapter for the whole process, so a second open of the same library while the first handle
 * is open fails (MERAKO_NOT_FOUND, "lib:PATH: the library is open already in this process ...");
 * its MERAKO_CloseDevice is called by merako_close, or at exit for a handle never closed. A
 * library that cannot be used fails with its cause: "no such file", "not a shared library",
 * "a 32-bit library in a 64-bit program", "no function MERAKO_PutBuffer in the library", "the
 * library found no adapter". A call the library fails (a result other than 1), or an answer
 * without a zero byte in its buffer, is MERAKO_NOT_RESPONDING with the cause ("lib:PATH:
 * MERAKO_SendCommand returned 2"). A command's answer buffer is 1,024 bytes, as the panel's,
 * and 65,537 for merako_send. */
MERAKO_EXPORT merako_status merako_open(const char* adapter, merako_t** out);
/* As merako_open, but the adapter is opened at the first call that needs it, after that call's
 * own argument checks: a value beyond its field is MERAKO_BAD_ARGUMENT even where no adapter is
 * there. The adapter string is read at once: an unparsable one is MERAKO_BAD_ARGUMENT with no
 * handle, and merako_last_error() says why. An open that fails is that call's failure
 * (MERAKO_NOT_FOUND, with merako_open's cause in merako_error) and is tried again at the next
 * call. merako_memory_size opens the adapter to learn its size. */
MERAKO_EXPORT merako_status merako_open_lazy(const char* adapter, merako_t** out);
/* Ends the handle and its link; NULL is fine. */
MERAKO_EXPORT void merako_close(merako_t* h);
/* The cause of the calling thread's last failed merako_open; "" after a successful one. */
MERAKO_EXPORT const char* merako_last_error(void);
/* The cause of h's last failure; "" after a success. Valid until the next call on h. */
MERAKO_EXPORT const char* merako_error(const merako_t* h);
/* The answer h received in its last call (refused or not): the adapter's answer to the call's
 * last command, or the reason the adapter gave for refusing a memory transfer or the voltage;
 * "" when the call received none (each call starts with ""). Valid until the next call on h. */
MERAKO_EXPORT const char* merako_answer(const merako_t* h);
/* The adapter string h was opened with, resolved ("sim", "tcp:..."). */
MERAKO_EXPORT const char* merako_adapter(const merako_t* h);

/* Optional trace: MERAKO_TRACE=FILE is honoured as by MERAKOLIB (one line per device call). */

/* The raw command: text (no CR LF; the library adds it) and the whole answer, up to 65,536 bytes.
 * answer: caller's buffer of size bytes, NUL-terminated; *length (may be NULL) gets the answer's
 * whole length, NUL bytes within it included (0 when the link failed). size must be at least
 * MERAKO_ANSWER_SIZE, so that no answer is ever cut: a smaller one is MERAKO_BAD_ARGUMENT before
 * anything is sent, unless answer is NULL and size 0 (then the answer is only in
 * merako_answer()). A command longer than 65,534 bytes, the longest the adapter takes with the CR
 * LF behind it, is MERAKO_BAD_ARGUMENT ("a command of N bytes is beyond 65534, the longest the
 * adapter takes"). An answer without OK: MERAKO_REFUSED ("send: adapter answered: ..."), or
 * MERAKO_NACK for "ERR,nack". */
MERAKO_EXPORT merako_status merako_send(merako_t* h, const char* command, char* answer, size_t size,
                                        size_t* length);

/* The adapter's memory size in bytes, as it reported it when the link was made. 0: the adapter
 * reports none (a maker's library, "lib:PATH", has no call for it); the library then keeps its
 * own bounds, and a transfer beyond its memory fails as the library fails it. */
MERAKO_EXPORT merako_status merako_memory_size(merako_t* h, uint32_t* bytes);
/* count bytes from offset; offset+count within the memory size (merako_memory_size).
 * The adapter only reads and writes its memory from the start. So a read at an offset moves
 * offset+count bytes over the link and the library holds them for the call; a write at an
 * offset first reads the offset bytes before it and then writes offset+count bytes. At offset
 * 0 a read goes straight into out, and a write moves count bytes. A count of 0 moves nothing
 * (the bounds are still checked). */
MERAKO_EXPORT merako_status merako_mem_read(merako_t* h, uint32_t offset, void* out,
                                            uint32_t count);
MERAKO_EXPORT merako_status merako_mem_write(merako_t* h, uint32_t offset, const void* data,
                                             uint32_t count);

/* The I/O voltage. */
MERAKO_EXPORT merako_status merako_voltage(merako_t* h, merako_voltage_level level);
/* Routes function slot (0..23, one the pin offers) to pin (0..15). */
MERAKO_EXPORT merako_status merako_pin_set(merako_t* h, int pin, int slot);
/* The slot of a function of pin, by its name in any case ("gpio0_out0") or its slot number as
 * text; -1 when the pin offers no such function. Needs no adapter. */
MERAKO_EXPORT int merako_pin_function(int pin, const char* function);

/* I2C: bus 1 or 2; slave up to 0xFFFF; reg_size 0..4 bytes; reg within reg_size.
 * A read of count 1..255 bytes: count 1 is a register read, more an array read, as merako reads
 * them; *got (may be NULL) receives the bytes written to out: count, or 0 on failure (an answer
 * with more or fewer bytes than asked for is MERAKO_REFUSED). An address where no device
 * answers is MERAKO_NACK. */
MERAKO_EXPORT merako_status merako_i2c_read(merako_t* h, int bus, uint32_t slave, uint32_t reg,
                                            int reg_size, uint8_t* out, uint32_t count,
                                            uint32_t* got);
/* Writes the register address and count bytes: reg_size + count <= 5. */
MERAKO_EXPORT merako_status merako_i2c_write(merako_t* h, int bus, uint32_t slave, uint32_t reg,
                                             int reg_size, const uint8_t* data, uint32_t count);
/* addresses: room for capacity >= MERAKO_SCAN_SIZE entries (smaller: MERAKO_BAD_ARGUMENT,
 * nothing sent); *found the count. A bus where nothing answers is MERAKO_REFUSED ("i2c scan bus
 * 2: no device answered on the bus (OK)"); an address beyond 7 bits in the answer too. */
MERAKO_EXPORT merako_status merako_i2c_scan(merako_t* h, int bus, uint8_t* addresses,
                                            size_t capacity, size_t* found);
/* speed_index: 0 100 kHz, 1 400 kHz, 2 1 MHz. */
MERAKO_EXPORT merako_status merako_i2c_speed(merako_t* h, int bus, int speed_index);
/* The register address, then count (1..memory size) bytes from the start of the memory buffer.
 * The buffer write goes out only when the address write was taken: the adapter writes the buffer
 * into the device its bus addressed last, which after a nack is another device. */
MERAKO_EXPORT merako_status merako_i2c_write_buffer(merako_t* h, int bus, uint32_t slave,
                                                    uint32_t reg, int reg_size, uint32_t count);

/* SPI: each of the four settings 0 or 1; the clock up to 2,147,483 kHz. */
typedef struct merako_spi_settings {
    int ncs_polarity, clock_polarity, clock_phase, lsb_first;
    uint32_t kilohertz;
} merako_spi_settings;
MERAKO_EXPORT merako_status merako_spi_configure(merako_t* h, const merako_spi_settings* settings);
/* count 1..255; *got (may be NULL) receives the bytes written to out. */
MERAKO_EXPORT merako_status merako_spi_read(merako_t* h, uint8_t* out, uint32_t count,
                                            uint32_t* got);

/* MDIO: phy and reg 0..31, value <= 0xFFFF. */
MERAKO_EXPORT merako_status merako_mdio_read(merako_t* h, int phy, int reg, uint16_t* value);
MERAKO_EXPORT merako_status merako_mdio_write(merako_t* h, int phy, int reg, uint32_t value);
/* Clause 45 MMD registers through clause 22's registers 13 and 14: each call writes 13 = device,
 * 14 = reg, 13 = 0x4000 | device, then reads or writes 14, and stops at the first step that
 * fails ("mdio mmd read phy 1 device 3 register 20: ..."). phy and device 0..31, reg 0..0xFFFF,
 * value <= 0xFFFF. */
MERAKO_EXPORT merako_status merako_mdio_mmd_read(merako_t* h, int phy, int device, uint32_t reg,
                                                 uint16_t* value);
MERAKO_EXPORT merako_status merako_mdio_mmd_write(merako_t* h, int phy, int device, uint32_t reg,
                                                  uint32_t value);

/* The PLL in hertz; a setting up to 0x7FFFFFFF. */
MERAKO_EXPORT merako_status merako_pll_get(merako_t* h, uint32_t* hertz);
MERAKO_EXPORT merako_status merako_pll_set(merako_t* h, uint32_t hertz);

/* The SPI flash emulator on the first size (1..memory size) bytes of the memory buffer. */
MERAKO_EXPORT merako_status merako_flash_start(merako_t* h, uint32_t size);
MERAKO_EXPORT merako_status merako_flash_stop(merako_t* h);

/* What can be opened on this machine, for a chooser or "merako list": one entry per adapter,
 * each with its adapter string ready for merako_open (and merako's --device), in this order:
 *   "sim"          the simulated adapter;
 *   "serial:PATH"  each serial port with hardware behind it (Linux: sysfs, without the ttyS
 *                  slots where no UART answered; Windows: the device manager and SERIALCOMM),
 *                  with the USB device's identity where the system knows it;
 *   "lib:PATH"     each maker's library named in the environment variable
 *                  MERAKO_MAKER_LIBRARIES, a path list (':' between paths on POSIX, ';' on
 *                  Windows).
 * Nothing is opened or loaded unless probe is non-zero. With probe each entry is tried and the
 * outcome kept in it: a serial port gets a hello with a short time-out (about 300 ms, at
 * 115,200 baud), "sim" and a library are opened with merako_open and closed.
 * On success *out is a list that the caller ends with merako_adapters_free; on failure *out is
 * NULL and merako_last_error() gives the cause (out NULL is MERAKO_BAD_ARGUMENT). */
typedef struct merako_adapter_list merako_adapter_list;

/* One entry. Its strings are UTF-8, never NULL ("" when unknown), and live as long as the list.
 * Fields are only ever added at the end: reach entries through merako_adapters_get. */
typedef struct merako_adapter_info {
    const char* adapter;     /* "serial:/dev/ttyACM0": what merako_open takes */
    const char* kind;        /* "sim", "serial" or "lib" */
    const char* description; /* what is known, one line: "USB 1234:5678 Maker Product serial ABC" */
    int usb_vendor;          /* the USB vendor ID of a serial port, -1 when unknown */
    int usb_product;         /* the USB product ID, -1 when unknown */
    const char* manufacturer;
    const char* product;
    const char* serial_number;
    const char* driver;         /* the system's driver of a serial port ("cdc_acm", "usbser") */
    int probed;                 /* 1 when the entry was tried, 0 when no probe was asked for */
    merako_status probe_status; /* MERAKO_OK when it answered; else what merako_open gives */
    const char* probe_result;   /* "MERAKO/2 mem=33554432", or why it failed ("" unprobed) */
} merako_adapter_info;

MERAKO_EXPORT merako_status merako_adapters(int probe, merako_adapter_list** out);
/* The number of entries; 0 for NULL. */
MERAKO_EXPORT size_t merako_adapters_count(const merako_adapter_list* list);
/* Entry index (0 to count - 1); NULL beyond the last. */
MERAKO_EXPORT const merako_adapter_info* merako_adapters_get(const merako_adapter_list* list,
                                                             size_t index);
/* Ends the list and its strings; NULL is fine. */
MERAKO_EXPORT void merako_adapters_free(merako_adapter_list* list);

/* Register maps (docs/maps.md): devices, registers and fields read from YAML files, and the
 * registers read, written and decoded by name. Results are JSON texts (UTF-8) that the caller
 * ends with merako_free. A build without the YAML library (the Windows build) answers every
 * merako_maps_load with MERAKO_REFUSED and says so in merako_last_error().
 *
 * merako_maps_load loads paths[0..count-1] (each a file or a folder of *.yaml; paths may be NULL
 * when count is 0), then those of the environment variable MERAKO_MAPS (a path list, ':' between
 * paths on POSIX, ';' on Windows), then the installed maps (share/merako/maps), then the
 * standard PHY registers built in; of two devices with one name the one loaded first counts.
 * A bad file is MERAKO_BAD_ARGUMENT with *out NULL and merako_last_error() "FILE:LINE: reason". */
typedef struct merako_maps merako_maps;
MERAKO_EXPORT merako_status merako_maps_load(const char* const* paths, size_t count,
                                             merako_maps** out);
/* Ends the maps; NULL is fine. */
MERAKO_EXPORT void merako_maps_free(merako_maps* maps);
/* Ends a text a merako_* function made (*json); NULL is fine. */
MERAKO_EXPORT void merako_free(void* text);
/* The devices of the maps ({"devices":[...]}), or with device non-NULL that device with its
 * registers and fields. Needs no adapter; an unknown device is MERAKO_BAD_ARGUMENT and
 * merako_last_error() says why. */
MERAKO_EXPORT merako_status merako_maps_list_json(const merako_maps* maps, const char* device,
                                                  char** json);

/* A device is named as its map names it; an MDIO device as NAME@PHY ("phy@1").
 * merako_reg_read_json reads one register (one merako_i2c_read or merako_mdio_read) and gives
 * {"device","register","address","value","fields":[{"name","bits","value","meaning"}]}: every
 * bit of the register, the bits no field describes as "reserved", "meaning" the name of the
 * value in the map or null. A write-only register, an unknown device or register is
 * MERAKO_BAD_ARGUMENT and nothing is sent. merako_error(h) names the device and register. */
MERAKO_EXPORT merako_status merako_reg_read_json(merako_t* h, const merako_maps* maps,
                                                 const char* device, const char* reg, char** json);
/* target "REGISTER.FIELD": one read of the register and one write with only the field's bits
 * changed (a write-only register: its reset value stands in for the read); "REGISTER": one
 * write of the whole register. value: a number by merako's number rule, or a name of the
 * field's values. A value beyond the field, an unknown name or a read-only register is
 * MERAKO_BAD_ARGUMENT before anything is sent. */
MERAKO_EXPORT merako_status merako_reg_write(merako_t* h, const merako_maps* maps,
                                             const char* device, const char* target,
                                             const char* value);
/* Every readable register of the device, in the map's order, except those whose read changes the
 * device unless all is non-zero: {"device","registers":[as merako_reg_read_json],
 * "skipped":[{"register","reason"}]}. The first failed read ends it. */
MERAKO_EXPORT merako_status merako_reg_dump_json(merako_t* h, const merako_maps* maps,
                                                 const char* device, int all, char** json);
/* The standard registers of the PHY at phy (0..31) through the maps' "phy" device: 0 to 6, then
 * 15 and 9, 10 where status and extended status say they exist: {"phy","registers":[...],
 * "summary"}, summary as "link up, 100BASE-TX full duplex, auto-negotiation complete". */
MERAKO_EXPORT merako_status merako_phy_status_json(merako_t* h, const merako_maps* maps, int phy,
                                                   char** json);
/* The clause 45 MMD registers of the PHY at phy through registers 13 and 14, decoded by the maps'
 * "phy" device: PMA/PMD 1.0 to 1.3, PCS 3.0, 3.1, 3.20, 3.22, AN 7.0, 7.1, 7.60, 7.61, in that
 * order: {"phy","registers":[...],"summary"}, each register with its "mmd", summary as
 * "EEE: advertised 100BASE-TX 1000BASE-T, link partner 100BASE-TX 1000BASE-T". */
MERAKO_EXPORT merako_status merako_phy_mmd_status_json(merako_t* h, const merako_maps* maps,
                                                       int phy, char** json);

#ifdef __cplusplus
}
#endif
#endif

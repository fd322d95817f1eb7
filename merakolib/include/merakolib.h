/* MERAKOLIB: the device library of the MERAKO adapter.
 *
 * Nine functions, all called from one thread, one at a time; each returns when its work is
 * done. The library keeps the one open adapter itself: no call passes a handle.
 *
 * The backend is chosen by the environment variable MERAKO_DEVICE when the device is opened:
 * unset, empty or "sim" runs a simulated adapter inside the process; "tcp:HOST:PORT" and
 * "serial:PATH" reach an adapter (or merako-sim) over a byte stream; "lib:PATH" forwards the
 * nine calls to the adapter maker's own library at PATH (never to this library itself); "none"
 * means no adapter.
 */
#ifndef MERAKOLIB_H
#define MERAKOLIB_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(MERAKOLIB_BUILDING)
#define MERAKO_API __declspec(dllexport)
#else
#define MERAKO_API __declspec(dllimport)
#endif
#else
#define MERAKO_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Non-zero: the adapter is open. Zero: no adapter. */
MERAKO_API int32_t MERAKO_OpenDevice(void);
/* Closes the adapter; the result carries no meaning. */
MERAKO_API int32_t MERAKO_CloseDevice(void);
/* Sends one zero-terminated command text and writes the zero-terminated answer into
 * answer[0 .. size-1]. Exactly 1: sent and answered. Anything else: failure, answer unread. */
MERAKO_API int32_t MERAKO_SendCommand(const char* command, char* answer, int32_t size);
/* Exactly 1: buffer[0 .. count-1] holds the adapter's memory buffer from its start. */
MERAKO_API int32_t MERAKO_GetBuffer(unsigned char* buffer, uint32_t count);
/* Stores buffer[0 .. count-1] at the start of the adapter's memory buffer. The caller puts
 * 128 zero bytes behind the data. Exactly 1: stored. */
MERAKO_API int32_t MERAKO_PutBuffer(unsigned char* buffer, uint32_t count);
/* External I/O voltage. Non-zero: switched. Zero: failure. */
MERAKO_API int32_t MERAKO_SetExternalPowerLevel_Off(void);
MERAKO_API int32_t MERAKO_SetExternalPowerLevel_3V3(void);
MERAKO_API int32_t MERAKO_SetExternalPowerLevel_2V5(void);
MERAKO_API int32_t MERAKO_SetExternalPowerLevel_1V8(void);

#ifdef __cplusplus
}
#endif

#endif /* MERAKOLIB_H */

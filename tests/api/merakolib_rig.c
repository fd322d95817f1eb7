/* MERAKOLIB's nine calls from C against an installed copy: open the simulated adapter, say
 * hello, close. Exits 0 when each call succeeded. */
#include <stdio.h>
#include <string.h>

#include "merakolib.h"

int main(void)
{
    char answer[1024] = {0};
    if (MERAKO_OpenDevice() != 1)
        return 1;
    if (MERAKO_SendCommand("hello\r\n", answer, (int32_t)sizeof answer) != 1 ||
        strncmp(answer, "OK", 2) != 0) {
        fprintf(stderr, "hello: %s\n", answer);
        return 1;
    }
    return MERAKO_CloseDevice() == 1 ? 0 : 1;
}

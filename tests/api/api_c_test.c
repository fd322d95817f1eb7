/* merako.h compiled as C (C99, pedantic): the header holds no C++. A short rig on the
 * simulated adapter through it; exits 0 when every step gave what it should. */
#include <stdio.h>
#include <string.h>

#include "merako.h"

static int failures = 0;

static void Expect(int ok, const char* what, const merako_t* h)
{
    if (!ok) {
        ++failures;
        fprintf(stderr, "failed: %s (%s)\n", what, h ? merako_error(h) : merako_last_error());
    }
}

int main(void)
{
    merako_t* h = NULL;
    uint16_t value = 0;
    uint8_t addresses[MERAKO_SCAN_SIZE];
    size_t found = 0;
    char image[16] = "firmware image";
    char back[16] = {0};

    Expect(merako_open("none", &h) == MERAKO_NOT_FOUND && h == NULL, "none is no adapter", NULL);
    Expect(strcmp(merako_last_error(), "none: no adapter") == 0, "the cause of none", NULL);
    if (merako_open("sim", &h) != MERAKO_OK) {
        fprintf(stderr, "cannot open sim: %s\n", merako_last_error());
        return 1;
    }
    Expect(merako_mem_write(h, 0, image, sizeof image) == MERAKO_OK, "load", h);
    Expect(merako_mem_read(h, 0, back, sizeof back) == MERAKO_OK, "verify read", h);
    Expect(memcmp(image, back, sizeof image) == 0, "verify", h);
    Expect(merako_i2c_scan(h, 1, addresses, sizeof addresses, &found) == MERAKO_OK && found == 4,
           "scan", h);
    Expect(merako_mdio_write(h, 1, 0, 0x1140) == MERAKO_OK, "mdio write", h);
    Expect(merako_mdio_read(h, 1, 0, &value) == MERAKO_OK && value == 0x1140, "mdio read", h);
    Expect(merako_mdio_write(h, 1, 0, 70000) == MERAKO_BAD_ARGUMENT, "mdio beyond 16 bits", h);
    Expect(strcmp(merako_error(h), "MDIO register value 70000 is beyond 16 bits") == 0,
           "the cause of a value beyond its field", h);
    Expect(merako_i2c_read(h, 2, 0x33, 0, 1, addresses, 1, NULL) == MERAKO_NACK, "nack", h);
    Expect(strcmp(merako_status_text(MERAKO_NACK), "no device answered") == 0, "nack's text", h);
    Expect(merako_voltage(h, MERAKO_VOLTAGE_3V3) == MERAKO_OK, "voltage", h);
    /* In C an enum parameter is any int: one that names nothing is refused before it is sent. */
    Expect(merako_voltage(h, (merako_voltage_level)7) == MERAKO_BAD_ARGUMENT, "voltage 7", h);
    Expect(strcmp(merako_status_text((merako_status)9), "unknown status") == 0, "status 9", h);
    merako_close(h);
    return failures ? 1 : 0;
}

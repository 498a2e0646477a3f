// A launcher file that reaches the LCD object past the program bus.
#include "platform/lcd/lcd.h"

// nimbaro: boot the handheld, run scripts on it, compile them, manage stores.
#include "app/commands.h"

int main(int argc, char** argv) {
    return app::nimbaro_main(argc, argv);
}

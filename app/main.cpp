#include "commands.h"

int main(int argc, char** argv) {
  CLI::App app{"nimbaro: the handheld, its launcher and interpreter, and their tools"};
  app.require_subcommand(1);
  CommandRun run;
  add_compile_command(app, &run);
  CLI11_PARSE(app, argc, argv);
  return run ? run() : 1;
}

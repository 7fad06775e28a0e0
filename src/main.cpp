// Lumora Studio: the process entry.

#include "shell/gtk/run.h"

int main() { lumora::run(); }

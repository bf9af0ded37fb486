// The kinloom-batch program (app/batch.h).
#include "app/batch.h"

int main(int argc, char** argv) { return batch_main(argc, argv); }

// A temporary in-memory record store for the library tests.
#pragma once

#include <string>

void standin_clear();
void standin_set_dir(const std::string& dir);
int standin_size();

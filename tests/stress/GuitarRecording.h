#pragma once

#include <vector>

// The recorded nylon-guitar scale in testdata/, as float samples at 48 kHz.
// Empty when the file cannot be read.
std::vector<float> loadGuitarRecording();

// The mouse wheel, which wxUIActionSimulator lacks, turned at the pointer through the same X test
// extension. The X headers stay in its source file: their macros clash with other headers.
#pragma once

// Notches of the wheel (negative: up) at the pointer, each followed by a yield.
void kvx_TestTurnWheel(int Notches);

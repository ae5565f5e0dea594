#pragma once
// Device waits are long on purpose (20 s, 27.5 s, 82 s); the time scale lets
// tests and demonstrations shrink every controller timer by one factor.

// Factor from the environment variable KORVAN_TIME_SCALE; 1 when it is unset,
// not a number, or not positive.
double KorvanTimeScale();

// Milliseconds of a device time-out given in ticks of 1/18.2 s.
double TicksToMs(int ticks);

// Ms multiplied by Scale, rounded, and never below 1 ms for a positive wait.
int ScaledMs(double ms, double scale);

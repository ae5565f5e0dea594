/*
 * Reads the test time factor from the environment and turns device ticks into scaled timer
 * milliseconds; for example 500 ticks give 27472.5 ms, and a scale of 0.01 makes that 275.
 */
#include "device/TimeScale.h"

#include <cmath>
#include <cstdlib>

double KorvanTimeScale() {
  const char* text = std::getenv("KORVAN_TIME_SCALE");
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0) return 1.0;
  return value;
}

double TicksToMs(int ticks) { return ticks * 1000.0 / 18.2; }

int ScaledMs(double ms, double scale) {
  if (ms <= 0) return 0;
  const double scaled = std::round(ms * scale);
  // Clamped to 1 through INT_MAX so that QTimer always gets a valid positive interval.
  if (scaled < 1) return 1;
  if (scaled > 0x7FFFFFFF) return 0x7FFFFFFF;
  return static_cast<int>(scaled);
}

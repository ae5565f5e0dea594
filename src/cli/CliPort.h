#pragma once
// What korvan-cli says when the port it was given cannot be used.
class TVexaController;

// Prints why Controller could not open its port, when it tried and failed:
// the system's reason, and for a permission the user lacks how to get it.
// False when there was no such failure (nothing printed).
bool CliReportPortOpenError(const TVexaController& controller);

// The port of an installed printer, from the printers the print system
// (CUPS) knows; the port is the device the queue prints to.
#pragma once
#include <string>

// Empties *port and sets it to the port of the printer named exactly
// printerName. False only when the printer list cannot be obtained; a
// printer that is not found leaves *port empty and gives true.
bool GetPrinterPort(const char* printerName, std::string* port);

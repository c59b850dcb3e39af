#include "common/PrinterPort.h"

#include <cups/cups.h>

#include <cstring>

#include "common/PrintService.h"

#include "platform/text/Gbk.h"

bool GetPrinterPort(const char* printerName, std::string* port) {
  port->clear();
  // A print service that does not answer in time counts as one that
  // cannot be asked.
  CVyPrintService service;
  if (!service.Http()) return false;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(service.Http(), &dests);
  // No printer at all together with an error means the print system could
  // not be asked; "not found" is its answer when it has no printers.
  const ipp_status_t status = cupsLastError();
  if (service.TimedOut() ||
      (count == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND)) {
    cupsFreeDests(count, dests);
    return false;
  }
  for (int i = 0; i < count && printerName != nullptr; ++i) {
    const cups_dest_t& d = dests[i];
    // The print system names printers in UTF-8; the system's texts are GBK.
    std::string name = d.name ? d.name : "";
    if (d.instance) name = name + "/" + d.instance;
    name = vy::Utf8ToGbk(name);
    if (name != printerName) continue;
    // The device the queue prints to is the printer's port; a remote queue
    // has only its own address.
    const char* uri = cupsGetOption("device-uri", d.num_options, d.options);
    if (uri == nullptr) uri = cupsGetOption("printer-uri-supported", d.num_options, d.options);
    if (uri != nullptr) *port = vy::Utf8ToGbk(uri);
    break;
  }
  cupsFreeDests(count, dests);
  return true;
}

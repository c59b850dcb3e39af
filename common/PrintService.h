// The print system (CUPS) as the program asks it. Every request goes over a
// connection of our own that gives up when the service does not answer in
// time, so that no print and no look-up of printers waits on a missing or
// hung print service.
#pragma once
#include <cups/cups.h>

#include <string>

// How long one request may wait for the print service.
inline constexpr int kPrintServiceTimeoutMs = 3000;

class CVyPrintService {
 public:
  explicit CVyPrintService(int timeoutMs = kPrintServiceTimeoutMs);
  ~CVyPrintService();
  CVyPrintService(const CVyPrintService&) = delete;
  CVyPrintService& operator=(const CVyPrintService&) = delete;

  // Null when the print service cannot be reached or does not answer.
  http_t* Http() const { return http_; }
  // The service did not answer in time.
  bool TimedOut() const { return timedOut_; }
  int TimeoutMs() const { return timeoutMs_; }

 private:
  static int OnTimeout(http_t* http, void* self);

  http_t* http_ = nullptr;
  int timeoutMs_;
  bool timedOut_ = false;
};

// A print without a print dialog: the printer named (a queue name in UTF-8;
// any other name, such as the toolkit's print-to-file, is passed over),
// else the print system's default printer. Constructing it asks the print
// service whether that printer takes jobs; Send hands it one PDF document.
class CVyDirectPrinter {
 public:
  explicit CVyDirectPrinter(const std::string& printerName, int timeoutMs = kPrintServiceTimeoutMs);
  ~CVyDirectPrinter();
  CVyDirectPrinter(const CVyDirectPrinter&) = delete;
  CVyDirectPrinter& operator=(const CVyDirectPrinter&) = delete;

  // A printer was found that takes jobs.
  bool Ready() const { return m_dest != nullptr && m_sMessage.empty(); }
  // The printer's name as the print system gives it (GBK).
  std::string PrinterName() const;
  // One job holding the PDF file (a native path), titled title (UTF-8);
  // false with Message() set when the printer did not take it.
  bool Send(const std::string& pdfPath, const std::string& title);
  // Why the printer is not ready or the job was not taken, as a clerk reads
  // it: what failed and what to set up (GBK).
  const std::string& Message() const { return m_sMessage; }
  int JobId() const { return m_nJob; }

 private:
  void Fail(ipp_status_t status);

  CVyPrintService m_service;
  cups_dest_t* m_dest = nullptr;
  std::string m_sMessage;
  int m_nJob = 0;
};

/*
 * Opens time-limited connections to the CUPS server and sends PDF files to a printer through them.
 * A connection is kept only after a probe on a detached thread has been answered; a silent server
 * is remembered under a mutex, so that connections tried in the next ten seconds fail at once.
 * CVyDirectPrinter looks up its destination while being constructed, and Send then creates the
 * job, streams the file and finishes the document, in that order. Failures end in Fail, whose
 * message keeps Ready() false from then on.
 */
#include "common/PrintService.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/text/Gbk.h"

namespace {

// The print service that last failed to answer in time, and when.
std::mutex g_silenceLock;
// One server is remembered at a time; a later silent one replaces it. Both values are read and
// written under g_silenceLock.
std::string g_silentServer;
time_t g_silentSince = 0;

bool KeptSilentJustNow(const std::string& server) {
  std::lock_guard<std::mutex> lock(g_silenceLock);
  return server == g_silentServer && time(nullptr) - g_silentSince < 10;
}

void KeepsSilent(const std::string& server) {
  std::lock_guard<std::mutex> lock(g_silenceLock);
  g_silentServer = server;
  g_silentSince = time(nullptr);
}

// Whether the print service answers one request within timeoutMs. The
// request runs on a thread of its own: a service that takes the connection
// and never answers holds neither the caller nor the program, and the thread
// ends by itself when the service or its own time limits give up.
bool ServiceAnswers(const std::string& server, int port, http_encryption_t encryption, int timeoutMs) {
  struct State {
    std::atomic<bool> done{false}, answered{false};
  };
  // Shared ownership keeps the flags alive for the thread after the caller has stopped waiting and
  // returned.
  auto state = std::make_shared<State>();
  std::thread([state, server, port, encryption, timeoutMs] {
    int cancel = 0;
    if (http_t* http = httpConnect2(server.c_str(), port, nullptr, AF_UNSPEC, encryption, 1, timeoutMs, &cancel)) {
      httpSetTimeout(http, timeoutMs / 1000.0, [](http_t*, void*) { return 0; }, nullptr);
      ipp_t* response = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
      // "Not found" is an answer too: the server replied that it has no default printer. The
      // result is stored before done, because the waiting caller reads it once done is set.
      state->answered = response != nullptr || cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND;
      ippDelete(response);
      httpClose(http);
    }
    state->done = true;
  }).detach();
  // Polls in steps of 10 ms, so 3000 ms allows up to 300 sleeps; a probe that fails early sets
  // done and ends the wait.
  for (int waited = 0; waited < timeoutMs && !state->done; waited += 10) usleep(10000);
  return state->done && state->answered;
}

}  // namespace

CVyPrintService::CVyPrintService(int timeoutMs) : timeoutMs_(timeoutMs) {
  // A service that just kept silent is not waited for again at once: one
  // print asks it several times.
  const std::string server = cupsServer();
  if (KeptSilentJustNow(server)) {
    timedOut_ = true;
    return;
  }
  int cancel = 0;
  http_ = httpConnect2(server.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, timeoutMs, &cancel);
  // An unreachable server leaves timedOut_ false, so Fail reports a missing printer rather than a
  // silent service.
  if (!http_) return;
  if (!ServiceAnswers(server, ippPort(), cupsEncryption(), timeoutMs)) {
    KeepsSilent(server);
    timedOut_ = true;
    httpClose(http_);
    http_ = nullptr;
    return;
  }
  httpSetTimeout(http_, timeoutMs / 1000.0, &CVyPrintService::OnTimeout, this);
}

CVyPrintService::~CVyPrintService() {
  if (http_) httpClose(http_);
}

int CVyPrintService::OnTimeout(http_t*, void* self) {
  static_cast<CVyPrintService*>(self)->timedOut_ = true;
  return 0;  // stop waiting
}

namespace {

const char* Option(const cups_dest_t* d, const char* name) {
  return d ? cupsGetOption(name, d->num_options, d->options) : nullptr;
}

}  // namespace

CVyDirectPrinter::CVyDirectPrinter(const std::string& printerName, int timeoutMs) : m_service(timeoutMs) {
  if (!m_service.Http()) {
    Fail(IPP_STATUS_ERROR_NOT_FOUND);
    return;
  }
  if (!printerName.empty()) m_dest = cupsGetNamedDest(m_service.Http(), printerName.c_str(), nullptr);
  // After a timeout the default printer is not looked up, since that would wait on the same
  // service again.
  if (!m_dest && !m_service.TimedOut()) m_dest = cupsGetNamedDest(m_service.Http(), nullptr, nullptr);
  if (!m_dest) {
    Fail(m_service.TimedOut() ? IPP_STATUS_ERROR_SERVICE_UNAVAILABLE : IPP_STATUS_ERROR_NOT_FOUND);
    return;
  }
  // A printer without this option counts as accepting jobs.
  if (const char* accepting = Option(m_dest, "printer-is-accepting-jobs"); accepting && !std::strcmp(accepting, "false"))
    Fail(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS);
}

CVyDirectPrinter::~CVyDirectPrinter() {
  if (m_dest) cupsFreeDests(1, m_dest);
}

std::string CVyDirectPrinter::PrinterName() const { return m_dest ? vy::Utf8ToGbk(m_dest->name) : std::string(); }

bool CVyDirectPrinter::Send(const std::string& pdfPath, const std::string& title) {
  if (!Ready()) return false;
  std::ifstream in(pdfPath, std::ios::binary);
  // Checked before the job is created, so that an unreadable file leaves no job behind.
  if (!in) {
    Fail(IPP_STATUS_ERROR_INTERNAL);
    return false;
  }
  http_t* http = m_service.Http();
  const char* queue = m_dest->name;
  // The page as laid out: never fitted to another paper.
  cups_option_t* options = nullptr;
  int count = cupsAddOption("print-scaling", "none", 0, &options);
  m_nJob = cupsCreateJob(http, queue, title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (m_nJob == 0) {
    Fail(cupsLastError());
    return false;
  }
  bool ok = cupsStartDocument(http, queue, m_nJob, title.c_str(), CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE;
  std::vector<char> buffer(65536);
  while (ok && in) {
    in.read(buffer.data(), std::streamsize(buffer.size()));
    // The last read usually comes up short and ends the loop, yet its bytes are still sent: 150000
    // bytes go out as 65536, 65536 and 18928.
    if (in.gcount() > 0) ok = cupsWriteRequestData(http, buffer.data(), size_t(in.gcount())) == HTTP_STATUS_CONTINUE;
  }
  const ipp_status_t status = cupsFinishDocument(http, queue);
  if (ok && status <= IPP_STATUS_OK_EVENTS_COMPLETE) return true;
  // Runs before the cancel request, which would replace the CUPS error text that Fail puts into
  // the message.
  Fail(ok ? status : cupsLastError());
  // A job that was created but not completed is not left waiting.
  if (!m_service.TimedOut()) cupsCancelJob2(http, queue, m_nJob, 0);
  m_nJob = 0;
  return false;
}

void CVyDirectPrinter::Fail(ipp_status_t status) {
  const std::string name = PrinterName();
  // A timeout outranks the status passed in. The seconds shown are rounded up: 2500 ms reads as 3.
  if (m_service.TimedOut()) {
    m_sMessage = vy::Format(
        "没有可用的打印机：打印服务在%d秒内没有应答，打印作业未能开始！\n"
        "请检查系统的打印服务(CUPS)是否在运行，以及默认打印机是否连接正常。",
        (m_service.TimeoutMs() + 999) / 1000);
  } else if (status == IPP_STATUS_ERROR_NOT_FOUND || name.empty()) {
    m_sMessage =
        "没有可用的打印机！\n"
        "请先在系统的打印机设置中添加一台打印机，并把它设为默认打印机。";
  } else if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
    m_sMessage = vy::Format(
        "没有可用的打印机：打印机“%s”不接受打印作业！\n"
        "请在系统的打印机设置中让它接受作业，或把另一台打印机设为默认打印机。",
        name.c_str());
  } else {
    m_sMessage = vy::Format(
        "没有可用的打印机：打印机“%s”未能开始打印作业（%s）！\n"
        "请检查这台打印机，或把另一台打印机设为默认打印机。",
        name.c_str(), vy::Utf8ToGbk(cupsLastErrorString() ? cupsLastErrorString() : "").c_str());
  }
}

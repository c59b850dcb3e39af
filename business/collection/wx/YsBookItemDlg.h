// 预收款收、付款业务 (987): one receipt or refund of prepayment, new or
// modified; "&S.确认" stores it and closes only when it was stored.
#pragma once
#include <string>

#include "business/collection/YsBook.h"
#include "controls/wx/VyItemDlg.h"

class CVyEdit;
class wxStaticText;

class CYsBookItemDlg : public CVyItemDlg {
 public:
  CYsBookItemDlg(wxWindow* parent, bool isNew);

  bool ValidateData() override;
  void OnAmountChanged(bool receipt);
  void OnVoucherFocus();

  CYSBookRec m_entry;  // in: the entry to edit (T, OPNO0 for a new one); out: as stored
  std::string m_sNextReceipt, m_sNextRefund;
  bool m_bNew;

  wxStaticText *m_rn, *m_time;
  CVyEdit *m_jo, *m_receipt, *m_refund, *m_fpo;

 protected:
  void OnInitDialog() override;

 private:
  CYSBookRec m_old;  // the entry as it came in (modify)
};

// The main window: an MDI frame with a status bar, a tool bar, the template
// box and the information box, an optional background picture behind the
// documents, and the frame's own commands.
#pragma once
#include <wx/imaglist.h>
#include <wx/image.h>
#include <wx/mdi.h>

#include <string>

class CVyDockBar;
class CVyTemplateBox;
class COutBox;

// The area behind the document windows with the background picture tiled
// from the top-left corner; it stands in for the document area while no
// document window is open.
class CMdiClient : public wxWindow {
 public:
  explicit CMdiClient(wxWindow* parent);
  // Loads the .bmp file; false (and the picture kept) when it cannot be read.
  bool SetPicture(const std::string& path);
  bool HasPicture() const { return m_picture.IsOk() && m_picture.GetWidth() > 0 && m_picture.GetHeight() > 0; }

 private:
  void HandlePaint(wxPaintEvent& e);
  void HandleSize(wxSizeEvent& e);
  wxBitmap m_picture;
};

// What the status bar says after a sign-in as the administrator.
inline constexpr const char* kAdministratorHint =
    "操作员101只做系统管理，不能办理业务：请以操作员102登录（业务权限在“系统→操作员及操作权限”中授予）";

class CVyMainFrm : public wxMDIParentFrame {
 public:
  CVyMainFrm();
  ~CVyMainFrm() override;

  // Creates the frame with its menu, accelerators, bars and the template
  // box with one page per module; false when any part fails.
  bool CreateFrame(const wxString& title);

  CVyTemplateBox* GetTemplateBox() const { return m_pTemplateBox; }
  COutBox* GetOutBox() const { return m_pOutBox; }
  CMdiClient* GetMdiClient() const { return m_pClient; }
  CVyDockBar* GetDockBar() const { return m_dock; }
  bool IsDocumentWindowOpen() const;

  // "%s(%s)：" with the product title and edition, the unit, the year
  // database, the active document; the operator in the status bar, and,
  // once per sign-in of the administrator 101, who does the business.
  void UpdateFrameTitle();
  // Shows the background picture file beside the program when it exists.
  void LoadBackground();
  // Copies the chosen picture over the background file and shows it;
  // false (after "拷贝文件失败！") when it cannot be copied.
  bool ChangeBackgroundTo(const std::string& chosen);
  // Stores the layout and lets the modules save their page state (what
  // closing the frame does before it is destroyed).
  void SaveState();

  // Where application commands go when nothing in the frame handles them.
  void SetAppHandler(wxEvtHandler* handler) { m_appHandler = handler; }

 protected:
  bool TryAfter(wxEvent& event) override;

 private:
  bool CreateBars();
  void CreateMenus();
  void UpdateDocumentArea();

  void HandleClose(wxCloseEvent& e);
  void HandleIdle(wxIdleEvent& e);
  void HandleContextMenu(wxContextMenuEvent& e);
  void HandleToggleBar(wxCommandEvent& e);
  void HandleUpdateToggleBar(wxUpdateUIEvent& e);
  void HandleBackground(wxCommandEvent& e);
  void HandleHelp(wxCommandEvent& e);
  void HandleOpenCommand(wxCommandEvent& e);
  void HandleNextPane(wxCommandEvent& e);
  void HandleClipboardTool(wxCommandEvent& e);
  void HandleUpdateClipboardTool(wxUpdateUIEvent& e);
  wxWindow* ClipboardCommandWindow(int menuId, bool* enabled);

  CMdiClient* m_pClient = nullptr;
  wxImageList m_captionImages;
  CVyTemplateBox* m_pTemplateBox = nullptr;
  COutBox* m_pOutBox = nullptr;
  CVyDockBar* m_dock = nullptr;
  wxEvtHandler* m_appHandler = nullptr;
  bool m_bShowingPicture = false;
  bool m_bStateSaved = false;
  std::string m_sHintedSignIn;  // the sign-in the operator hint was given for
};

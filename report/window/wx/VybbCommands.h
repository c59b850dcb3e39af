// The frame's dispatch of the edit states, the print order and the
// commands of the menu "填制(R)" to the report view.
#pragma once

class CVybbChildFrm;
class wxCommandEvent;
class wxUpdateUIEvent;

// True when the command is one of them (handled, or refused by its
// condition).
bool HandleRunCommand(CVybbChildFrm& frame, wxCommandEvent& e);
// True when the command is one of them (its state set).
bool UpdateRunCommand(CVybbChildFrm& frame, wxUpdateUIEvent& e);

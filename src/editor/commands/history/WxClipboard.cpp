#include "editor/commands/history/WxClipboard.h"

#include "document/xml/SerializerBase.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <string>
#include <utility>

namespace tarvik {

namespace {

// Opens the clipboard unless it is open already; closes only what it opened.
class OpenClipboard {
public:
    OpenClipboard() : opened_(!wxTheClipboard->IsOpened() && wxTheClipboard->Open()) {}
    ~OpenClipboard()
    {
        if (opened_)
            wxTheClipboard->Close();
    }
    bool ok() const { return opened_ || wxTheClipboard->IsOpened(); }

private:
    bool opened_;
};

// The UTF-8 text this program last put on the clipboard, while the toolkit
// holds the data object offering it: it deletes that object when the
// clipboard is cleared or another program takes it over. Read back from
// here, it skips the round through the toolkit's wide text (megabytes for
// the selection of a large patch, at every paste).
struct Offered {
    std::string utf8;
    unsigned long serial = 0;  // the data object's; 0: none offered
};

Offered& offered()
{
    static Offered held;
    return held;
}

class OfferedText : public wxTextDataObject {
public:
    OfferedText(const wxString& text, unsigned long serial) : wxTextDataObject(text), serial_(serial) {}
    ~OfferedText() override
    {
        if (offered().serial == serial_) {
            offered().serial = 0;
            offered().utf8.clear();
        }
    }

private:
    unsigned long serial_;
};

} // namespace

bool WxClipboard::setText(const std::string& text)
{
    OpenClipboard open;
    if (!open.ok())
        return false;
    static unsigned long serials = 0;
    const unsigned long serial = ++serials;
    // The clipboard holds characters: a document's bytes are read as its
    // declaration says (a selection is Latin-1), so that getText gives the
    // same bytes back and other programs see the same text.
    std::string utf8 = SerializerBase::documentToUtf8(text);
    if (!wxTheClipboard->SetData(new OfferedText(wxString::FromUTF8(utf8), serial)))
        return false;
    offered().utf8 = std::move(utf8);
    offered().serial = serial;
    return true;
}

bool WxClipboard::getText(std::string& out)
{
    out.clear();
    if (offered().serial) {
        out = SerializerBase::documentFromUtf8(offered().utf8);
        return true;
    }
    OpenClipboard open;
    if (!open.ok() || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
        return false;
    wxTextDataObject data;
    if (!wxTheClipboard->GetData(data))
        return false;
    out = SerializerBase::documentFromUtf8(data.GetText().utf8_string());
    return true;
}

bool WxClipboard::hasText()
{
    if (offered().serial)
        return true;
    OpenClipboard open;
    return open.ok() && wxTheClipboard->IsSupported(wxDF_UNICODETEXT);
}

void WxClipboard::clear()
{
    OpenClipboard open;
    if (open.ok())
        wxTheClipboard->Clear();
}

} // namespace tarvik

#include "editor/commands/history/WxClipboard.h"

#include "document/xml/SerializerBase.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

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

} // namespace

bool WxClipboard::setText(const std::string& text)
{
    OpenClipboard open;
    if (!open.ok())
        return false;
    // The clipboard holds characters: a document's bytes are read as its
    // declaration says (a selection is Latin-1), so that getText gives the
    // same bytes back and other programs see the same text.
    return wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(SerializerBase::documentToUtf8(text))));
}

bool WxClipboard::getText(std::string& out)
{
    out.clear();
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

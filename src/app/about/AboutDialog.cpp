/*
 * Builds and runs the about box. show makes the dialog on the stack and blocks in ShowModal until
 * onOK or the close box ends it. The constructor does the rest once: icon at the left, texts at
 * the right inside a scroll area, the OK button below, and the sizes last. The wording comes from
 * AboutTexts, so this code holds layout and the choice between a plain skin line and one with a
 * link.
 */
#include "app/about/AboutDialog.h"

#include "app/StartupTexts.h"
#include "app/about/AboutTexts.h"
#include "util/Log.h"
#include "widgets/WindowHelpers.h"
#include "widgets/buttons/PButton.h"
#include "widgets/controls/text/StaticText.h"
#include "widgets/controls/text/wxHyperLink.h"
#include "widgets/generic/ScrollArea.h"
#include "widgets/skin/Skin.h"

#include <wx/stream.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/wfstream.h>

namespace tarvik {

wxBEGIN_EVENT_TABLE(AboutDialog, ModalDialog)
    EVT_MENU(wxID_OK, AboutDialog::onOK)
wxEND_EVENT_TABLE()

namespace {

// A file that cannot be opened and one that does not decode as PNG both end at the log line and an
// invalid image; the caller must test IsOk before using it.
wxImage loadIcon()
{
    std::string path = "nodlet128.png";
    getImagePath("nodlet128.png", path);
    wxImage image;
    wxFileInputStream file(wxString::FromUTF8(path));
    if (file.IsOk()) {
        wxBufferedInputStream buffered(file, 1024);
        if (image.LoadFile(buffered, wxBITMAP_TYPE_PNG, -1))
            return image;
    }
    Log::error("loading through stream failed! for: %s", path.c_str());
    return wxImage();
}

} // namespace

AboutDialog::AboutDialog(wxWindow* parent)
    : ModalDialog(parent, std::string(_("About Tarvik Nodlet").utf8_str()), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    applySkinBackground(panel);
    // One column, two rows: only row 0, the scroll area, grows, so the button row keeps its height
    // when space is short.
    auto* main = new wxFlexGridSizer(1, 5, 5);
    main->AddGrowableCol(0);
    main->AddGrowableRow(0);
    auto* ok = new PButton(panel, wxID_OK, _("OK"));
    // The texts scroll where the display cannot hold them (a small screen,
    // a high display scale); the OK button stays below them.
    auto* scroll = new ScrollArea(panel, wxVSCROLL | wxHSCROLL | wxTAB_TRAVERSAL);
    applySkinBackground(scroll);
    auto* content = new wxFlexGridSizer(2, 20, 20);

    // Without a readable icon the box still opens, with an empty bitmap: a wxBitmap must not be
    // built from an invalid image.
    const wxImage image = loadIcon();
    auto* icon = new wxStaticBitmap(scroll, wxID_ANY, image.IsOk() ? wxBitmap(image) : wxBitmap(), wxDefaultPosition,
                                    wxDefaultSize, 0, "staticBitmap");
    content->Add(icon, 0, wxEXPAND | wxALL, 5);

    auto* column = new wxFlexGridSizer(1, 0, 0);
    column->Add(new StaticText(scroll, wxID_ANY, wxString::FromUTF8(AboutTexts::textBlock(StartupTexts::is64Bit()))), 0,
                wxEXPAND | wxALL, 5);

    const Skin* skin = Skin::instance();
    auto* skinLine = new StaticText(scroll, wxID_ANY, wxString::FromUTF8(AboutTexts::skinLine(skin->name(), skin->author())));
    // An empty address means the author's address may not be linked; the skin line then stands
    // alone, without the two-column row.
    const std::string address = AboutTexts::linkAddress(skin->authorUrl());
    if (address.empty()) {
        column->Add(skinLine, 0, wxEXPAND | wxALL, 0);
    } else {
        auto* row = new wxFlexGridSizer(2, 5, 5);
        row->Add(skinLine, 0, wxEXPAND | wxALL, 5);
        const wxString url = wxString::FromUTF8(address);
        // The address is both the label and the target, so the user sees exactly what a click
        // opens.
        auto* link = new wxHyperLink(scroll, wxID_ANY, url, url);
        link->SetForegroundColour(wxColour("DARK GREY"));
        link->linkColour = wxColour("BLUE");
        link->visitedColour = wxColour("PURPLE");
        link->SetFont(*wxSMALL_FONT);
        row->Add(link, 0, wxEXPAND | wxALL, 5);
        column->Add(row, 0, wxALL, 0);
    }

    // The same text goes to the log and into the box, so both show figures from one query.
    const std::string memory = AboutTexts::memoryText(AboutTexts::currentMemory());
    Log::info("%s", memory.c_str());
    column->Add(new StaticText(scroll, wxID_ANY, wxString::FromUTF8(memory)), 0, wxEXPAND | wxALL, 0);

    content->Add(column, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    auto* framed = new wxBoxSizer(wxVERTICAL);
    framed->Add(content, 0, wxALL, 5);
    scroll->holdContent(framed, 10, 10);
    main->Add(scroll, 1, wxALL | wxEXPAND, 0);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxALL, 5);
    main->Add(buttons, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);

    // The order matters: the minimum size is right only once every item is in the sizers, and
    // centring needs the dialog's final size.
    SetAutoLayout(true);
    panel->SetSizer(main);
    panel->SetClientSize(main->GetMinSize());
    SetClientSize(main->GetMinSize());
    CentreOnParent(wxBOTH);
}

void AboutDialog::show(wxWindow* parent)
{
    AboutDialog dialog(parent);
    dialog.ShowModal();
}

// Ends the modal loop; ShowModal then returns in show, and the dialog goes with that scope, its
// child windows with it.
void AboutDialog::onOK(wxCommandEvent&)
{
    EndModal(wxID_OK);
}

} // namespace tarvik

#include "widgets/harness/GuiTest.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <wx/checkbox.h>

#include <string>

using tarvik::test::GuiTest;

namespace {

class ToolkitThemeTest : public GuiTest {};

// The toolkit's theme draws check marks, radio dots and arrows from SVG
// images of its own, and the message boxes show the icon theme's pictures:
// on a machine without the image loader or the icons every check box is
// drawn empty and the toolkit warns once per image. scripts/setup installs
// what the programs need at run time; this fails where it does not.
TEST_F(ToolkitThemeTest, DrawsItsControlsWithTheImagesOfItsTheme)
{
    for (const char* image : {"/org/gtk/libgtk/theme/Adwaita/assets/check-symbolic.svg",
                              "/org/gtk/libgtk/theme/Adwaita/assets/bullet-symbolic.svg"}) {
        GError* error = nullptr;
        GdkPixbuf* pixbuf = gdk_pixbuf_new_from_resource(image, &error);
        EXPECT_NE(pixbuf, nullptr) << image << ": " << (error ? error->message : "not loaded");
        if (error)
            g_error_free(error);
        if (pixbuf)
            g_object_unref(pixbuf);
    }
    GtkIconTheme* icons = gtk_icon_theme_get_default();
    for (const char* icon : {"dialog-information", "dialog-warning", "dialog-error", "dialog-question",
                             "document-open", "folder"})
        EXPECT_TRUE(gtk_icon_theme_has_icon(icons, icon)) << "no icon " << icon;

    auto* box = new wxCheckBox(frame, wxID_ANY, "Shown", wxPoint(10, 10));
    box->SetValue(true);
    pump(50);
    screenshot(frame, "toolkit-theme-check-box");
}

} // namespace

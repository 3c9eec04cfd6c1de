#pragma once
#include <ostream>
#include <string>

namespace tarvik {

// The root of the patch, selection and presets serializers, with the text
// helpers every writer and reader of those documents uses.
//
// Internal texts are UTF-8. Documents are ISO-8859-1: a written text value
// keeps characters up to U+00FF as Latin-1 bytes and writes every other
// character as a character reference, so any name survives and every file
// stays well-formed XML. Characters XML cannot carry at all (control
// characters other than TAB, LF and CR) are written as U+E000 followed by
// the caret letter of the control ("@" for NUL, "A" for 0x01 ...); U+E000
// itself is doubled. Readers turn a document into UTF-8 before parsing
// (documentToUtf8) and undo the control escape with decodeText.
//
// Static helpers only; reentrant, any thread.
class SerializerBase {
public:
    virtual ~SerializerBase() = default;

    // "&", "<", ">" and the double quote become entities, in one pass;
    // every other byte is copied.
    static std::string escape(const std::string& text);
    static void writeEscaped(std::ostream& out, const std::string& text);

    // UTF-8 to ISO Latin-1; the text unchanged when it is not UTF-8 or holds
    // a character without a Latin-1 form.
    static std::string toLatin1(const std::string& text);
    // ISO Latin-1 to UTF-8.
    static std::string fromLatin1(const std::string& text);

    // The form of a text value in a written document (see above). Bytes that
    // are not UTF-8 are taken as Latin-1 characters.
    static std::string encodeText(const std::string& text);
    static void writeText(std::ostream& out, const std::string& text);
    // A value as the parser hands it over (UTF-8), with the control escape
    // undone. Null reads as the empty text.
    static std::string decodeText(const char* value);

    // The document as UTF-8 for the parser: a document that declares
    // ISO-8859-1 (or Latin-1 by another name), or declares nothing and is
    // not UTF-8, is converted byte by byte; anything else stays as it is.
    static std::string documentToUtf8(const std::string& bytes);
    // The other way: a document held as UTF-8 (text another program offers)
    // in the bytes its declaration names. A document declaring Latin-1 is
    // converted byte by byte, so documentToUtf8's result comes back as the
    // bytes it was made from; when a character has no Latin-1 byte the text
    // stays UTF-8 and its declaration says so. Any other stays as it is.
    static std::string documentFromUtf8(const std::string& text);
};

} // namespace tarvik

#pragma once
// Finds the lists of stations in a survey file's text as it is read, piece
// by piece, without parsing it: "Raw Stations" and each survey log's
// "Selected Stations", nearly all of a long survey's file. Their elements
// are handed on one by one to be parsed apart (on several threads, see
// TSurveyFileReader); what is left of the document, small, is kept to be
// parsed on its own. Only the piece being scanned and the element or name
// it ends in are held, never the whole text.
//
// The scan follows strings and brackets only; it checks no more of the
// syntax than where a list's elements begin and end (blanks and commas
// between them). The parses of the elements and of the rest check the
// remainder: the text is JSON exactly when they all parse.
#include <functional>
#include <string>
#include <string_view>

class TSurveyFileScanner {
public:
    // Appends the text's next piece to `buffer`; false once the text has ended.
    using TSource = std::function<bool(std::string& buffer)>;

    // Told of the lists in the order of the text (a member named twice gives
    // two lists; the later one counts, as in the parsed document).
    class ISink {
    public:
        virtual ~ISink() = default;
        // A list begins: "Raw Stations" (`log` null) or the named survey
        // log's "Selected Stations".
        virtual void List(const std::string* log) = 0;
        // The next element's text, valid only during the call; false stops
        // the scan (which then fails).
        virtual bool Element(std::string_view text) = 0;
    };

    // `rest` is the text with each list's elements left out (the list stands
    // empty where it was). False when the text is not an object whose
    // members the scan can follow to their ends (it need not be JSON then;
    // an object that is JSON always scans).
    static bool Scan(const TSource& source, std::string& rest, ISink& sink);
};

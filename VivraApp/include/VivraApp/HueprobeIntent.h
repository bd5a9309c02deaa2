#pragma once

#include <QString>

#include <stdexcept>

// The "Fetch Dominant Colors" action: the dominant colours of an image file as one line of hex
// text, for example "#1a2b3c,#ffeedd". Stores nothing.
class HueprobeIntent {
public:
    class Error : public std::runtime_error {
    public:
        enum class Code { invalidImage };
        explicit Error(Code code, QString reason = {});
        Code code() const { return m_code; }
        // "The specified image is invalid.", translated.
        QString localizedDescription() const;
        // What the image reader found wrong (missing, not a file, too large, truncated...), one
        // sentence; empty when it said nothing.
        const QString& reason() const { return m_reason; }

    private:
        Code m_code;
        QString m_reason;
    };

    static constexpr int kDefaultNumberOfColors = 4;
    static constexpr int kMinNumberOfColors = 1;
    static constexpr int kMaxNumberOfColors = 8;

    static QString title();       // "Fetch Dominant Colors"
    static QString description(); // "Fetch the dominant colors from the specified image or photo."
    static QString inputImageTitle();
    static QString shouldOrderByLuminanceTitle();
    static QString numberOfColorsTitle();

    QString inputImage; // a file path
    bool shouldOrderByLuminance = false;
    int numberOfColors = kDefaultNumberOfColors;

    // Reads the file reduced to the extraction's own budget as it is decoded (the colours of the
    // whole image, not of a thumbnail), finds its dominant colours (fair, iterative), keeps the first
    // numberOfColors (none below zero), orders them darkest first when asked, and writes them as
    // "#rrggbb" joined by ",". Throws Error for a file that is not a readable image and passes the
    // extraction's own error on. Not on the main thread: callable from any other thread.
    QString perform() const;
};

#pragma once
// A small 5x7 dot font for the labels printed on the pictures.
//
// The pictures must come out the same on every build machine, whatever fonts
// it has installed, so their text is drawn from these dots and never through
// the system's font engine.

#include <QColor>
#include <QPoint>
#include <QString>

class QPainter;

namespace PixelFont {

constexpr int GlyphWidth = 5;
constexpr int GlyphHeight = 7;
constexpr int Advance = 6; // glyph plus one column of space

// Whether every character of the text has a glyph.
bool CanDraw(const QString &text);
// Width in pixels of the text at the given scale (no trailing space).
int TextWidth(const QString &text, int scale = 1);
// Draws the text with its top-left corner at the point; characters without a
// glyph stop the generator, so a label can never silently go missing.
void Draw(QPainter &p, QPoint topLeft, const QString &text, const QColor &color, int scale = 1);
// The same with a one-pixel dark outline, for text over bright or busy fills.
void DrawOutlined(QPainter &p, QPoint topLeft, const QString &text, const QColor &color,
                  const QColor &outline);
// Centres the text on the point.
QPoint CenteredAt(QPoint center, const QString &text, int scale = 1);

} // namespace PixelFont

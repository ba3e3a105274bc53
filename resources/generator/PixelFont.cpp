/*
 * Text is drawn dot by dot as filled squares from a built-in glyph table. On first use the table
 * is scanned once to find the lit columns of each glyph, and that shared lookup then serves
 * checking, measuring and drawing alike. Measuring and drawing must use the same spacing rules,
 * because centring relies on the measured width matching what is drawn. The outlined form is built
 * from repeated plain drawing, and a character without a glyph ends the process.
 */
#include "PixelFont.h"

#include <QHash>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

namespace PixelFont {

namespace {

struct Glyph {
    char ch;
    // Rows run from top to bottom, each a string of GlyphWidth characters; the scan reads that
    // many from every row, so a shorter string would be read past its end.
    const char *rows[GlyphHeight];
};

// '#' is a lit dot. Glyphs are drawn proportionally: blank columns at either side are dropped.
const Glyph kGlyphs[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {"###..", ".#...", ".#...", ".#...", ".#...", ".#...", "###.."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
    {'-', {".....", ".....", ".....", "####.", ".....", ".....", "....."}},
    {'.', {".....", ".....", ".....", ".....", ".....", "##...", "##..."}},
    {'!', {"##...", "##...", "##...", "##...", "##...", ".....", "##..."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
    {'+', {".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."}},
};

// The trimmed extent of a glyph. A default Shape, which a lookup of an unknown character returns,
// has width 0 and no glyph.
struct Shape {
    quint8 first = 0; // first lit column
    quint8 width = 0; // lit columns
    // Points into kGlyphs, which lasts for the whole run, so the pointer stays valid.
    const Glyph *glyph = nullptr;
};

// The table is built on the first call and only read afterwards. Lookup is case-sensitive, and of
// the small letters only o, s and z have entries.
const QHash<QChar, Shape> &shapes()
{
    static const QHash<QChar, Shape> table = [] {
        QHash<QChar, Shape> t;
        for (const Glyph &g : kGlyphs) {
            // Starting beyond both ends lets the first lit dot set both limits. The digit 1 has
            // dots in columns 1 to 3, giving first 1 and width 3.
            int first = GlyphWidth;
            int last = -1;
            for (const char *row : g.rows) {
                for (int c = 0; c < GlyphWidth; ++c) {
                    if (row[c] == '#') {
                        first = qMin(first, c);
                        last = qMax(last, c);
                    }
                }
            }
            Shape s;
            s.first = quint8(first);
            // Needs at least one lit dot: an all-blank glyph would give -1 - 5 + 1 = -5, which
            // wraps to 251. A space therefore cannot be a table entry and is handled separately by
            // the callers.
            s.width = quint8(last - first + 1);
            s.glyph = &g;
            t.insert(QChar::fromLatin1(g.ch), s);
        }
        return t;
    }();
    return table;
}

// Blank columns of a space itself; the usual one-column gap is added to it.
constexpr int SpaceWidth = 2;

} // namespace

// Empty text passes, as do spaces, which have no glyph but are handled by Draw.
bool CanDraw(const QString &text)
{
    for (QChar ch : text) {
        if (ch != QLatin1Char(' ') && !shapes().contains(ch))
            return false;
    }
    return true;
}

// Sums the trimmed widths with one column between neighbours. "10G" takes 3 + 1 + 5 + 1 + 5 = 15
// pixels at scale 1, and empty text takes 0. An unknown character counts as width 0 here and is
// not reported.
int TextWidth(const QString &text, int scale)
{
    int width = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        width += ch == QLatin1Char(' ') ? SpaceWidth : shapes().value(ch).width;
        if (i + 1 < text.size())
            width += 1;
    }
    return width * scale;
}

void Draw(QPainter &p, QPoint topLeft, const QString &text, const QColor &color, int scale)
{
    // The whole text is checked before the first dot is drawn. Otherwise an unknown character
    // would have width 0 and leave nothing but a gap.
    if (!CanDraw(text)) {
        std::fprintf(stderr, "no glyph for a character of \"%s\"\n", qPrintable(text));
        std::exit(2);
    }
    // The caller's pen, brush and antialiasing setting come back at the restore below.
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Without a pen each rectangle covers exactly scale by scale pixels; an outline would make the
    // dots larger and run them together.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    int x = topLeft.x();
    for (QChar ch : text) {
        if (ch == QLatin1Char(' ')) {
            // Advances as TextWidth counts: in "1 G" the space begins at column 4 and the G at
            // column 7, for a total width of 12.
            x += (SpaceWidth + 1) * scale;
            continue;
        }
        const Shape s = shapes().value(ch);
        for (int r = 0; r < GlyphHeight; ++r) {
            for (int c = 0; c < s.width; ++c) {
                // Columns count from the first lit one, so the glyph's left edge lands exactly on
                // x.
                if (s.glyph->rows[r][s.first + c] == '#')
                    p.drawRect(x + c * scale, topLeft.y() + r * scale, scale, scale);
            }
        }
        x += (s.width + 1) * scale;
    }
    p.restore();
}

// Stamps the text in the outline colour at its eight neighbouring positions, then once in its own
// colour. The result reaches one pixel beyond the plain text on every side, so a 15 by 7 text
// needs 17 by 9 pixels.
void DrawOutlined(QPainter &p, QPoint topLeft, const QString &text, const QColor &color,
                  const QColor &outline)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (dx || dy)
                Draw(p, topLeft + QPoint(dx, dy), text, outline);
        }
    }
    // Must come last, as the shifted copies also cover dots of the text itself.
    Draw(p, topLeft, text, color);
}

// Halves are rounded down. With an odd width the point is the middle column; with an even one it
// is the column just right of the middle, so width 6 around 13 covers columns 10 to 15.
QPoint CenteredAt(QPoint center, const QString &text, int scale)
{
    return QPoint(center.x() - TextWidth(text, scale) / 2, center.y() - GlyphHeight * scale / 2);
}

} // namespace PixelFont

// The fixed-pitch font of the window kit's text panes and column fields.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include "window_kit_internal.h"

namespace Window_Kit {
namespace Internal {
namespace {

// Every character a report's columns are made of.
QString Printable_Ascii() {
  QString text;
  for (char16_t c = 0x20; c < 0x7F; ++c) text += QChar(c);
  return text;
}

}  // namespace

bool Has_One_Advance(const QFont& font) {
  const QFontMetricsF metrics(font);
  const QString text = Printable_Ascii();
  const qreal width = metrics.horizontalAdvance(QChar(u'0'));
  if (!(width > 0.0)) return false;
  for (const QChar c : text)
    if (metrics.horizontalAdvance(c) != width) return false;
  // Pairs drawn side by side: a face that kerns moves them.
  return metrics.horizontalAdvance(text) == width * static_cast<qreal>(text.size());
}

QFont Fixed_Pitch_Font() {
  Ensure_Started();
  // The desktop's own choice first.  Fontconfig's "monospace" may be a
  // face that its tables do not call fixed pitch (Noto Sans Mono) or one
  // that is not (no monospaced face installed); the faces tried after it
  // are the suite's dependency (fonts-dejavu-core) and the common ones,
  // each taken only when its characters are all of one width.
  QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  system.setKerning(false);
  if (Has_One_Advance(system)) return system;
  QStringList families = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                          QStringLiteral("Noto Sans Mono"),   QStringLiteral("Courier New"),
                          QStringLiteral("Nimbus Mono PS"),   QStringLiteral("FreeMono")};
  for (const QString& family : QFontDatabase::families())
    if (QFontDatabase::isFixedPitch(family) && !families.contains(family)) families << family;
  for (const QString& family : families) {
    QFont font = system;
    font.setFamilies({family});
    font.setStyleHint(QFont::TypeWriter);
    if (QFontInfo(font).family() == family && Has_One_Advance(font)) return font;
  }
  return system;
}

}  // namespace Internal
}  // namespace Window_Kit

#include "core/MapPage.h"

#include "core/Exception.h"
#include "core/ProgramFolder.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace {

[[noreturn]] void MapPage_Raise(const QString &operation, const QString &message)
{
    throw Exception(operation + QStringLiteral(": \r") + message);
}

bool MapPage_ParseCoordinates(const QString &text, double &lat, double &lng)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2) {
        return false;
    }
    bool okLat = false;
    bool okLng = false;
    lat = parts[0].trimmed().toDouble(&okLat);
    lng = parts[1].trimmed().toDouble(&okLng);
    return okLat && okLng && lat >= -90 && lat <= 90 && lng >= -180 && lng <= 180;
}

QString MapPage_Coordinates(double lat, double lng)
{
    return QString::number(lat, 'g', 12) + QLatin1Char(',') + QString::number(lng, 'g', 12);
}

// A JavaScript string literal that is also safe inside an HTML script element.
QString MapPage_JsString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '<':
        case '>':
        case '&':
        case '\'':
        case 0x2028:
        case 0x2029:
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    return out + QLatin1Char('"');
}

} // namespace

QString MapPageHtml(const QStringList &markerLines, const QString &title)
{
    QString markers;
    QString centre;
    for (const QString &line : markerLines) {
        const int bar = line.indexOf(QLatin1Char('|'));
        double lat = 0;
        double lng = 0;
        if (!MapPage_ParseCoordinates(bar >= 0 ? line.left(bar) : line, lat, lng)) {
            continue; // not a coordinate: never copied into the script
        }
        // "\n" written as two characters in the text is a line break of the marker's hint.
        QString text = bar >= 0 ? line.mid(bar + 1) : QString();
        text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        centre = MapPage_Coordinates(lat, lng);
        markers += QStringLiteral("    PutMarker(") + centre + QLatin1Char(',') + MapPage_JsString(text) +
                   QStringLiteral(");\n");
    }
    if (centre.isEmpty()) {
        double lat = -15.793889;
        double lng = -47.882778;
        MapPage_ParseCoordinates(
            InstallationSetting(QStringLiteral("CentroMapa"), QStringLiteral("-15.793889,-47.882778")), lat, lng);
        centre = MapPage_Coordinates(lat, lng);
    }
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n");
    html += QStringLiteral("<title>Mapa: ") + title.toHtmlEscaped() + QStringLiteral("</title>\n");
    html += QStringLiteral("<meta name=\"viewport\" content=\"initial-scale=1.0, user-scalable=yes\">\n");
    html += QStringLiteral("<script type=\"text/javascript\" "
                           "src=\"https://maps.googleapis.com/maps/api/js?sensor=false&amp;language=en\"></script>\n");
    html +=
        QStringLiteral("<script type=\"text/javascript\">\n"
                       "var geocoder;\nvar map;\nvar markersArray = [];\n"
                       "function initialize() {\n"
                       "    geocoder = new google.maps.Geocoder();\n"
                       "    var latlng = new google.maps.LatLng(") +
        centre +
        QStringLiteral(");\n"
                       "    var myOptions = {zoom: 13, center: latlng, mapTypeId: google.maps.MapTypeId.ROADMAP, "
                       "streetViewControl: false};\n"
                       "    map = new google.maps.Map(document.getElementById(\"map_canvas\"), myOptions);\n") +
        markers +
        QStringLiteral("}\n"
                       "function GotoLatLng(Lat, Lang) {\n"
                       "    map.setCenter(new google.maps.LatLng(Lat, Lang));\n"
                       "}\n"
                       "function ClearMarkers() {\n"
                       "    for (var i = 0; i < markersArray.length; i++) {\n"
                       "        markersArray[i].setMap(null);\n"
                       "    }\n"
                       "}\n"
                       "function PutMarker(Lat, Lang, Msg) {\n"
                       "    var latlng = new google.maps.LatLng(Lat, Lang);\n"
                       "    var marker = new google.maps.Marker({position: latlng, map: map, title: Msg});\n"
                       "    markersArray.push(marker);\n"
                       "    var index = markersArray.length % 10;\n"
                       "    if (index == 0) { index = 10; }\n"
                       "    marker.setIcon(\"https://maps.google.com/mapfiles/kml/paddle/\" + index + \"-lv.png\");\n"
                       "}\n"
                       "</script>\n</head>\n"
                       "<body onload=\"initialize()\">\n"
                       "<div id=\"map_canvas\" style=\"width:100%; height:100%\"></div>\n"
                       "<div id=\"latlong\">\n"
                       "<input type=\"hidden\" id=\"LatValue\">\n"
                       "<input type=\"hidden\" id=\"LngValue\">\n"
                       "</div>\n</body>\n</html>\n");
    return html;
}

QString WriteMapPage(const QStringList &markerLines, const QString &title)
{
    const QString path = ProgramFolder() + QStringLiteral("mapa.html");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        MapPage_Raise(QStringLiteral("ShowMapPage"), file.errorString());
    }
    file.write(MapPageHtml(markerLines, title).toUtf8());
    if (!file.commit()) {
        MapPage_Raise(QStringLiteral("ShowMapPage"), file.errorString());
    }
    return path;
}

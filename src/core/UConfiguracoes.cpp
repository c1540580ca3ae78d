#include "core/UConfiguracoes.h"

#include "core/Currency.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UProtecao.h"

#include <QLocale>

namespace {

QString UConfiguracoes_Aad(const QString &grupo, const QString &chave)
{
    return grupo + QLatin1Char('/') + chave;
}

void UConfiguracoes_OpenRow(TDataSet &q, const QString &grupo, const QString &chave)
{
    q.SetSQL(QStringList{QStringLiteral("SELECT * FROM configuracoes"), QStringLiteral("WHERE grupo= :grupo"),
                         QStringLiteral("  AND chave= :chave")});
    q.SetParam(QStringLiteral("grupo"), grupo);
    q.SetParam(QStringLiteral("chave"), chave);
    q.Open();
}

} // namespace

bool IsSecretConfig(const QString &grupo, const QString &chave)
{
    // The catalogue's password settings.
    for (const Cfg::TConfigEntry *e : Cfg::Catalogo) {
        if (e->tipo == Cfg::Segredo && grupo.compare(QLatin1String(e->grupo), Qt::CaseInsensitive) == 0 &&
            chave.compare(QLatin1String(e->chave), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString ConfigValueText(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull()) {
        return QString();
    }
    // The table is shared by every workstation: numbers are written with the Brazilian decimal
    // comma whatever the machine's locale, so all of them read the same text.
    QLocale loc(QLocale::Portuguese, QLocale::Brazil);
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (valor.metaType().id()) {
    case QMetaType::Bool:
        return valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return loc.toString(valor.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return Datas::ToBR(valor.toDate());
    case QMetaType::QDateTime:
        return Datas::ToBRDateTime(valor.toDateTime());
    default:
        if (valor.metaType() == QMetaType::fromType<Currency>()) {
            return valor.value<Currency>().toPlain(loc.decimalPoint().at(0));
        }
        return valor.toString();
    }
}

QVariant GetConfig(const QString &grupo, const QString &chave, const QVariant &padrao, TConexao &conexao)
{
    try {
        const QString g = grupo.toUpper();
        const QString c = chave.toUpper();
        TDataSet q(&conexao);
        q.ReadOnly = true; // read only: no catalogue lookup, settings are read again and again
        UConfiguracoes_OpenRow(q, g, c);
        const TField *valor = q.FieldByName(QStringLiteral("valor"));
        if (q.IsEmpty() || valor->IsNull()) {
            return padrao;
        }
        const QString text = valor->AsString();
        return IsSecretConfig(g, c) ? UnprotectSecret(text, UConfiguracoes_Aad(g, c)) : text;
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("Erro GetConfig."), e.message());
    }
}

void SetConfig(const QString &grupo, const QString &chave, const QVariant &valor, bool commit, TConexao &conexao)
{
    try {
        const QString g = grupo.toUpper();
        const QString c = chave.toUpper();
        QString text = ConfigValueText(valor);
        if (IsSecretConfig(g, c) && !text.isEmpty()) {
            text = ProtectSecret(text, UConfiguracoes_Aad(g, c));
        }
        TDataSet q(&conexao);
        UConfiguracoes_OpenRow(q, g, c);
        if (text.isEmpty()) {
            // The column takes no NULL (the text field's form of an empty text): an empty
            // value leaves no row, which reads the same, as the default.
            if (!q.IsEmpty()) {
                q.Delete();
            }
        } else {
            if (q.IsEmpty()) {
                q.Append();
            } else {
                q.Edit();
            }
            q.FieldByName(QStringLiteral("grupo"))->SetAsString(g);
            q.FieldByName(QStringLiteral("chave"))->SetAsString(c);
            q.FieldByName(QStringLiteral("valor"))->SetAsString(text);
            q.Post();
        }
        if (commit) {
            conexao.Commit();
        }
    } catch (const Exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("Erro SetConfig."), e.message());
    }
}

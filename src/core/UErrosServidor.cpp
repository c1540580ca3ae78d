#include "core/UErrosServidor.h"

#include "core/ErrorLog.h"

#include <QRegularExpression>
#include <QStringList>
#include <exception>
#include <vector>

namespace {

// One kind of refusal: the server's text (MariaDB 10.11 and its client library, also as
// MySQL words it) to the end of its line, with a "SQL Error: " in front of it when there is one.
struct UErrosServidor_Tipo
{
    QRegularExpression padrao;
    QString (*frase)(const QRegularExpressionMatch &m);
};

QRegularExpression UErrosServidor_Padrao(const QString &miolo)
{
    // The command-line client's form too: "ERROR 1205 (HY000) at line 5: ...".
    return QRegularExpression(QStringLiteral("(?:SQL Error: ?)?(?:ERROR \\d+ \\(\\w+\\)(?: at line \\d+)?: )?"
                                             "(?:\\(conn=\\d+\\) )?") +
                                  miolo + QStringLiteral("[^\\r\\n]*"),
                              QRegularExpression::CaseInsensitiveOption);
}

const std::vector<UErrosServidor_Tipo> &UErrosServidor_Tipos()
{
    static const std::vector<UErrosServidor_Tipo> tipos = {
        // 1205
        {UErrosServidor_Padrao(QStringLiteral("Lock wait timeout exceeded")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("Os dados estão em uso em outra estação e a espera se esgotou. Nada foi gravado; "
                                   "tente novamente em instantes.");
         }},
        // 1213
        {UErrosServidor_Padrao(QStringLiteral("Deadlock found when trying to get lock")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("A gravação cruzou com a de outra estação e foi desfeita. Tente novamente.");
         }},
        // 1062
        {UErrosServidor_Padrao(QStringLiteral("Duplicate entry '([^\\r\\n]*)' for key")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral("Já existe um registro com o valor \"%1\".").arg(m.captured(1));
         }},
        // 1451
        {UErrosServidor_Padrao(QStringLiteral("Cannot delete or update a parent row")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("O registro não pode ser apagado nem ter o código alterado: outros registros "
                                   "dependem dele.");
         }},
        // 1452
        {UErrosServidor_Padrao(QStringLiteral("Cannot add or update a child row")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("O registro se refere a um cadastro que não existe.");
         }},
        // 1264
        {UErrosServidor_Padrao(QStringLiteral("Out of range value for column '([^']*)'")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral("O valor do campo \"%1\" está fora dos limites que o cadastro aceita.")
                 .arg(m.captured(1));
         }},
        // 1406
        {UErrosServidor_Padrao(QStringLiteral("Data too long for column '([^']*)'")),
         [](const QRegularExpressionMatch &m) {
             return QStringLiteral("O texto do campo \"%1\" é maior do que o cadastro guarda.").arg(m.captured(1));
         }},
        // 2006, 2013, 2002, 2003, 1927: the connection is gone or was never made.
        {UErrosServidor_Padrao(QStringLiteral("(?:(?:MySQL )?server has gone away|Lost connection to (?:MySQL )?"
                                              "server|Can't connect to (?:local )?(?:MySQL |MariaDB )?server|"
                                              "Connection was killed)")),
         [](const QRegularExpressionMatch &) {
             return QStringLiteral("A conexão com o servidor do banco de dados foi perdida. Verifique a rede e o "
                                   "servidor e tente novamente.");
         }},
    };
    return tipos;
}

} // namespace

QString TraduzirErroServidor(const QString &texto)
{
    QString saida = texto;
    for (const UErrosServidor_Tipo &t : UErrosServidor_Tipos()) {
        qsizetype de = 0;
        for (;;) {
            const QRegularExpressionMatch m = t.padrao.match(saida, de);
            if (!m.hasMatch()) {
                break;
            }
            const QString frase = t.frase(m);
            saida.replace(m.capturedStart(), m.capturedLength(), frase);
            de = m.capturedStart() + frase.size();
        }
    }
    return saida;
}

QString TraduzirErroServidorRegistrando(const QString &texto)
{
    const QString saida = TraduzirErroServidor(texto);
    if (saida != texto) {
        try {
            QString linha = texto;
            linha.replace(QLatin1Char('\r'), QLatin1Char(' '));
            WriteErrorLog(QStringLiteral("Erro do servidor: ") + linha);
        } catch (const std::exception &) {
            // The user still gets the sentence; the log is the technician's copy only.
        }
    }
    return saida;
}

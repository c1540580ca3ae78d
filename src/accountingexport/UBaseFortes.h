// The base of the accounting-system export files: a record writer is a list of text lines, one
// record per line ("NFM|...|..."), built with the field formatters below; the writers share one
// way of running (lines rebuilt, errors accumulated, nothing raised) and one way of querying.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>

class TConexao;
class TConsultaPreparada;

namespace UBaseFortes {

// The record lines of a writer, in the order they were added, and the field formats. Each
// GetStrFortes gives "|" and the rendered value; with `presente` false only "|".
class TBaseEFD : public QStringList
{
public:
    TBaseEFD() = default;
    virtual ~TBaseEFD() = default;
    TBaseEFD(const TBaseEFD &) = delete;
    TBaseEFD &operator=(const TBaseEFD &) = delete;

    // Text: trimmed, the 20 special characters removed, "|" and line breaks and tabs turned into
    // spaces so that a stored text never adds a field or a line.
    static QString GetStrFortes(const QString &valor, bool presente = true);
    static QString GetStrFortes(const char *valor, bool presente = true);
    // Decimal: `decimais` places, point, no thousands separator, halves away from zero.
    static QString GetStrFortes(Currency valor, int decimais, bool presente = true);
    // Integer: plain digits, "-" before a negative value.
    static QString GetStrFortes(qint64 valor, bool presente = true);
    static QString GetStrFortes(int valor, bool presente = true) { return GetStrFortes(qint64(valor), presente); }
    // Date and time by a pattern of yyyy, mm, dd, hh, nn, ss ("yyyymmdd", "hh:nn:ss").
    static QString GetStrFortes(const QDateTime &valor, const QString &formato, bool presente = true);
    // "S" or "N".
    static QString GetStrFortes(bool valor, bool presente = true);
    // Zero-padded to `largura` characters; a longer value is written as it is.
    static QString GetStrFortes(qint64 valor, int largura, bool presente);
    // `n` fields written with no value.
    static QString GetStrVazios(int n) { return QString(QStringLiteral("|")).repeated(n); }
};

// The record objects of the export (inventory, CF-e): each gives its own lines.
class TBaseFortesDto : public TBaseEFD
{
public:
    // A new list with the object's record lines; the caller owns it.
    virtual std::unique_ptr<QStringList> GetRegistros() = 0;
    // Resets every value.
    virtual void Clear() = 0;
    // A new object of the same kind.
    virtual std::unique_ptr<TBaseFortesDto> Create() const = 0;
};

// One row of a writer's query with the conversions of the formats: a NULL gives an empty text,
// 0 or the zero date. A value that does not convert raises Exception.
class TLinhaFortes
{
public:
    explicit TLinhaFortes(QSqlRecord registro) : m_registro(std::move(registro)) {}
    QVariant Valor(const QString &campo) const;
    QString Texto(const QString &campo) const;
    Currency Decimal(const QString &campo) const;
    qint64 Inteiro(const QString &campo) const;
    QDateTime DataHora(const QString &campo) const;
    bool Nulo(const QString &campo) const;

private:
    QSqlRecord m_registro;
};

// Runs `sql` on the connection with every ":name" bound from `parametros` and gives all its
// rows (decimals read exactly), so that other queries may run while the rows are written.
// Raises Exception with the server's message.
QList<TLinhaFortes> ConsultarFortes(TConexao &conexao, const QString &sql, const QVariantMap &parametros = {});

// The same on a statement kept prepared between runs (the items of one document after another).
QList<TLinhaFortes> ConsultarFortes(TConsultaPreparada &consulta, TConexao &conexao, const QString &sql,
                                    const QVariantMap &parametros);

// The same for a query whose condition is an IN list of whole-number codes: `antes` + the list
// of bound codes + `depois`, run on batches of codes in ascending order (duplicates dropped), so
// that a query ordered by the code keeps its order across batches. No code, no row.
QList<TLinhaFortes> ConsultarFortesPorCodigos(TConexao &conexao, const QString &antes, const QString &depois,
                                              const QList<qint64> &codigos, const QVariantMap &parametros = {});

// The rows of a per-document statement read for many documents at once and filed under each
// document's code, so that a period costs a few statements instead of one per document. A failure
// is kept and raised again for every document asked for, as each one would have met it alone.
class TLoteFortes
{
public:
    // Runs `antes` + the bound codes + `depois` (as ConsultarFortesPorCodigos) and files each row
    // under its `campo`, keeping the statement's order within a document.
    void Carregar(TConexao &conexao, const QString &antes, const QString &depois, const QList<qint64> &codigos,
                  const QString &campo, const QVariantMap &parametros = {});
    // The rows of document `codigo`; raises Exception with the failure of Carregar.
    QList<TLinhaFortes> Linhas(qint64 codigo) const;

private:
    QHash<qint64, QList<TLinhaFortes>> m_linhas;
    QString m_falha;
    bool m_falhou = false;
};

// The text of `texto` read as a whole number (blanks around allowed); `padrao` when it is not one.
qint64 InteiroOu(const QString &texto, qint64 padrao);

// The shared way of every record writer: the lines rebuilt from scratch, `Erros` created by the
// first run and kept, a failure turned into one line "<type>: <message>".
class TEscritorFortes : public TBaseEFD
{
public:
    virtual void Gerar() = 0;
    // The writer's own error list, null before the first Gerar.
    QStringList *GetStrErros() const { return Erros.get(); }

protected:
    // Clears the lines, makes sure of `Erros` and runs `passo`; what it raises becomes
    // `tipo` + ": " + the message.
    void Executar(const QString &tipo, const std::function<void()> &passo);
    // Runs one step of a record (a document's items, its groups): what it raises becomes
    // `tipo` + ": " + the message, and the writer goes on.
    void Proteger(const QString &tipo, const std::function<void()> &passo);
    std::unique_ptr<QStringList> Erros;
};

} // namespace UBaseFortes

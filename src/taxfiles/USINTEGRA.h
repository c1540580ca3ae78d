// The SINTEGRA magnetic file of a period (Convênio ICMS 57/95): the company records 10 and 11,
// the NF-e documents as records 50 and their items as 54, the fiscal-printer reductions as 60M
// with their 60A and 60D, the products moved as 75 and the totals of 90. Every record is 126
// characters; a value the layout cannot hold (wider than its field, or negative where the field
// has no sign) is refused with the record and the line named, never cut or unsigned silently.
#pragma once

#include "core/Currency.h"
#include "taxfiles/UBaseEFD.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class TConexao;

namespace USINTEGRA {

// One count of record 90: the record type and how many records of it the file holds.
struct TReg90
{
    QString Registro;
    qint64 Quantidade = 0;
};

class TSINTEGRA
{
public:
    // Raises "Informe um conector." without a connection.
    explicit TSINTEGRA(TConexao *conector);

    QDate DataInicio;
    QDate DataFim;
    // Off: no record 60 of any kind. On: the fiscal-printer tables must exist.
    bool GravarDadosECF = true;
    // Where the ICMS CST of an item is read (the EFD's setting): an entry's base and ICMS are
    // those the buyer may credit, by the same rule as the EFD's.
    UBaseEFD::TOrigemCSTs OrigemCSTs = UBaseEFD::TOrigemCSTs::cstProdutos;

    // Writes the records after the lines already held and saves them to `arquivo` (through a
    // temporary file renamed into place), returning that name. Any failure raises
    // "TSINTEGRA.Salvar\r" with the failing step's message; the file is then not written.
    QString Salvar(const QString &arquivo);

    const QStringList &Linhas() const { return fLinhas; }
    const QList<TReg90> &LstReg90() const { return lstReg90; }

    // The file's name for a period: "SINTEGRA_yyyymmdd_yyyymmdd.txt".
    static QString NomeArquivo(const QDate &inicio, const QDate &fim);

    // The field formatters of the layout; `onde` names the record and line in a refusal.
    // Digits (and, for a CNPJ, capital letters) right-aligned with zeros.
    static QString CampoN(const QString &valor, int largura, const QString &campo, const QString &onde,
                          bool letras = false);
    static QString CampoN(qint64 valor, int largura, const QString &campo, const QString &onde);
    // An amount with `decimais` implied decimals, no separator, no sign.
    static QString CampoN(Currency valor, int decimais, int largura, const QString &campo, const QString &onde);
    // Left-aligned, blank-filled, cut to the width; line breaks and tabs become blanks. This is
    // the layout's own rule for an alphanumeric field (Convênio ICMS 57/95, manual of the magnetic
    // file, fields "X": left-aligned, the rest in blanks, the width fixed): a company name of 60
    // characters keeps its first 35 in record 10 and 28 in record 11; the stored name stays whole.
    static QString CampoX(const QString &valor, int largura);

private:
    // A document of records 50 and 54 with the header values its charge records need.
    struct TMovimento
    {
        qint64 Id = 0;
        QString CpfCnpj;
        QString Serie;
        QString NumNF;
        Currency Frete, Seguro, PisCofins, Outras;
    };

    void Reg10();
    void Reg11();
    void Reg50();
    // Record 53: the ST of one note and CFOP.
    struct T53
    {
        TMovimento m;
        QString ie;
        QDate dt;
        QString uf, cfop, docProprio, situacao;
        Currency base, icms;
    };
    void Reg53(const QList<T53> &st);
    void Reg54(const QList<TMovimento> &movimentos);
    void Reg60M();
    void Reg60A(qint64 idReducao, const QString &data, const QString &fabricacao);
    void Reg60D(const QDate &dia, const QString &data, const QString &fabricacao);
    void Reg75();
    void CalQuantidade();
    void AddReg90(const QString &registro);
    void Reg90();

    // Appends a record after checking its width.
    void Add(const QString &registro, const QString &linha);
    // "registro 50, linha 3 (movimentação 12)": where a refusal points.
    QString Onde(const QString &registro, const QString &origem = QString()) const;

    TConexao *fConector;
    QStringList fLinhas;
    QList<TReg90> lstReg90;
};

} // namespace USINTEGRA

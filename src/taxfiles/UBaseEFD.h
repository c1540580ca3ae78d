// The frame every block writer of the EFD ICMS/IPI file stands on: the block's register lines
// with its error list beside them, the field formatters that turn values into "|"-closed EFD
// fields, the opening and closing rule of a block, the CST source and the tax totals of one
// document that block C hands to block E.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

class TConexao;

namespace UProgressoEFD {
class TProgressoEFD;
}

namespace UBaseEFD {

// The layout versions of the EFD ICMS/IPI file (COD_VER of 0000), each by the first day of the
// periods it serves, as the Ato COTEPE/ICMS 44/2018 and its later acts publish them: 013 from
// 2019 (Guia Prático 3.0.x), 014 2020, 015 2021, 016 2022, 017 2023, 018 2024 (Guia 3.1.4 to
// 3.1.6, NT 2023.001), 019 2025 (Guia 3.1.7/3.1.8, NT 2024.001), 020 2026 (Guia 3.1.9, NT
// 2025.001, Ato COTEPE/ICMS 79/2025). A period that starts outside the table has no layout.
struct TVersaoLeiaute
{
    int Codigo;   // 13 for "013"
    QDate Inicio; // first period start served
    QDate Fim;    // last period start served
};
const QList<TVersaoLeiaute> &VersoesLeiaute();
// A note the authority denied: cancelled with its number and key, its reason starting "USO
// DENEGADO" (as the emitters record it). EFD COD_SIT 04, SINTEGRA situation "2".
bool Denegado(const QString &stMov, const QString &motivoCancelamento);

// A fiscal printer's rate code in one form, whichever form the item or the totalizer holds it
// in: a taxed rate as its four digits ("18.00", "1800", "T1800", "01T1800" give "1800"), any
// other code as its first letter in capitals ("F1" gives "F"). C425 and SINTEGRA 60D both read it.
QString CodigoAliquotaECF(const QString &codigo);

// The version a period starting on `inicio` requires; 0 when the table has none.
int VersaoLeiaute(const QDate &inicio);
// COD_VER as written: three digits ("018").
QString CodVersao(int versao);
// The version of the period, or an exception naming the period when the table has none.
int ExigirVersaoLeiaute(const QDate &inicio, const QDate &fim);

// Where the CST codes of the documents' registers come from.
enum class TOrigemCSTs { cstProdutos, cstMovimentacao };

// The SQL expression of an item's CST column (`coluna`: "cstICMS", "cstPIS", "cstCOFINS") over
// the aliases i (itens) and p (produtos): the item's own, or the product's (on an entry, by CFOP
// 1/2/3, the product's entry code or else the item's). Under the company's CRT 1 and 4 (Simples
// Nacional) an entry's ICMS code is the declarant's own CSOSN, never the supplier's CST. Every
// file reads the codes through it, so the EFD's blocks and SINTEGRA class a note alike.
QString ColunaCst(TOrigemCSTs origem, const char *coluna, int crt);

// The tax totals of one document, collected by block C and read by block E.
class TC190
{
public:
    QString Uf;
    QString CodCfop;
    Currency BcIcms;
    Currency ValIcms;
    Currency BcIcmsSt;
    Currency ValIcmsSt;
    Currency ValIpi;
    // The EC 87/15 share of an interstate sale to a final consumer who pays no ICMS, as written in
    // C101: the destination state's FCP and ICMS (block E assesses them in E300/E310).
    Currency FcpUfDest;
    Currency IcmsUfDest;
};

// The codes block 0 declared, as their fields read in the file: the participants of 0150, the
// items of 0200 and the units of 0190.
struct TDeclarados
{
    QSet<QString> Participantes;
    QSet<QString> Itens;
    QSet<QString> Unidades;
};

class TBaseEFD
{
public:
    // Raises "Informe um conector." without a connection.
    explicit TBaseEFD(TConexao *conector);
    virtual ~TBaseEFD();
    TBaseEFD(const TBaseEFD &) = delete;
    TBaseEFD &operator=(const TBaseEFD &) = delete;

    // Clears the block's lines, writes the whole block and returns its lines.
    virtual const QStringList &GetStrings() = 0;

    const QStringList &Linhas() const { return fLinhas; }
    qsizetype Count() const { return fLinhas.size(); }
    // The block's error lines (the list itself).
    QStringList &GetErros() { return fLstErros; }
    void LimparErros() { fLstErros.clear(); }
    // Where the block shows its detail texts; nothing is shown without one.
    void SetProgresso(UProgressoEFD::TProgressoEFD *progresso) { fProgresso = progresso; }

    // The field formatters: the value's text followed by "|", or "|" alone when `informar` is
    // false. Text: trimmed, the special symbols deleted, "|" made a blank.
    QString GetStrEFD(const QString &value, bool informar = true);
    QString GetStrEFD(qint64 value, bool informar = true);
    QString GetStrEFD(int value, bool informar = true) { return GetStrEFD(qint64(value), informar); }
    // An integer with a count of decimals is a money field meant as Currency: refused at compile
    // time rather than written as an integer with "informar" taken from the decimals.
    QString GetStrEFD(qint64 value, int qDecimais, bool informar = true) = delete;
    QString GetStrEFD(int value, int qDecimais, bool informar = true) = delete;
    // Exactly qDecimais decimals with a comma; below four the last one rounds half to even.
    QString GetStrEFD(Currency value, int qDecimais, bool informar = true);
    // Day, month and year letters as "ddmmyyyy"; no date formats as the zero date 30/12/1899.
    QString GetStrEFD(const QDateTime &value, const QString &formato, bool informar = true);
    QString GetStrEFD(const QDate &value, const QString &formato, bool informar = true);
    // The variant's plain text (decimal comma). A Null gives an empty field and an error line on
    // the register and row named by RegistroAtual, so the errors file points at the data.
    QString GetStrEFD(const QVariant &value, bool informar = true);

protected:
    // "RRRR: IIIIIIIIIIII - message": register padded to 4, id to 12, neither cut.
    void AddErro(const QString &registro, const QString &id, const QString &mensagem);
    // The register and row whose fields are being formatted (for the error of a Null).
    void RegistroAtual(const QString &registro, const QString &id);

    void Add(const QString &linha) { fLinhas.append(linha); }
    void Clear() { fLinhas.clear(); }
    QString &Linha(qsizetype i) { return fLinhas[i]; }
    // "|X001|1|".
    void AbrirBloco(const QString &bloco);
    // "|X990|n|" with the block's lines counted, then the opening indicator (on line
    // `linhaAbertura`) made "0" when the block holds more than its `linhasFixas`.
    void FecharBloco(const QString &bloco, qsizetype linhaAbertura = 0, qsizetype linhasFixas = 2);
    // Opening and closing alone (the blocks with no data).
    void EscreverBlocoVazio(const QString &bloco);
    // The detail line of the progress window.
    void Detalhe(const QString &texto);

    TConexao *fConector = nullptr;

private:
    QStringList fLinhas;
    QStringList fLstErros;
    QString fRegistroAtual;
    QString fIdAtual;
    UProgressoEFD::TProgressoEFD *fProgresso = nullptr;
};

// A forward-only query in high precision with its values bound in order; a failure raises the
// driver's message.
QSqlQuery AbrirConsulta(TConexao *conexao, const QString &sql, const QVariantList &valores = {});
// A column as text, empty for a Null.
QString TextoCampo(const QSqlQuery &q, int coluna);
// A DECIMAL column as Currency, zero for a Null.
Currency DecimalCampo(const QSqlQuery &q, int coluna);

// Tables (an empty column) and columns that come from outside the system's schema, as
// (table, column) pairs: a missing one raises a plain message naming it.
void ExigirTabelas(TConexao *conexao, const QList<QPair<QString, QString>> &exigidas);
// The text formatter's cleaning without the closing "|".
QString TextoEFD(const QString &value);
// The opening indicator of an X001 line made "0" (the seventh character).
void IndicadorComDados(QString &linha);

} // namespace UBaseEFD

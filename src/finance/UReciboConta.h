// The receipt of one account: its data read with the customer's or supplier's address, the
// items of the sale it came from, the parties (issuer and payer) by the account's kind, the
// value and date it confirms, the texts of the page receipt and the roll receipt for the matrix
// printer in Windows-1252, and the printer kinds remembered in the company settings file.
#pragma once

#include "core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class TConexao;
struct TEmpresa;

// The printer kinds of the receipt, in list order; the promissory note lists one more (4).
enum TTipoImpressaoRecibo { tirA4 = 0, tirA5 = 1, tirMatricialContinuo = 2, tirMatricialBobina = 3 };

struct TDadosRecibo
{
    qint64 IdConta = 0;
    Currency Valor;
    Currency TotalConta; // valor + valMulta + valJuros - valDesconto
    QDate DtVencimento;
    Currency ValBaixa;
    QDateTime DtBaixa; // invalid when not settled
    int Parcela = 0;
    int QtdeParcelas = 0;
    QString Tipo;
    QString Historico;
    QString TpOrigem;
    qint64 IdOrigem = 0;
    qint32 IdPessoa = 0;
    QString RazaoSocial, CpfCnpj, Cidade, UF, Bairro, Logradouro, Numero, CEP;
    // The products of the sale the account came from (origin "MOV"), by name.
    QStringList Itens;
};

// One side of the receipt.
struct TParteRecibo
{
    QString Nome;       // as the page receipt writes it ("12 - NAME", or the shop with its trade name)
    QString NomeBobina; // as the roll writes it (the name alone)
    QString Assinatura; // the name under the page receipt's signature rule
    QString Documento;
    QString Cidade, UF, Bairro, Logradouro, Numero, CEP;
};

class TReciboConta
{
public:
    // The kinds as the dialog lists them.
    static QStringList TiposImpressao();
    // A stored kind as the receipt uses it: one outside the receipt's list (negative, or the
    // promissory note's 4) counts as A4, so the write-off's receipt never prints nothing.
    static int TipoValido(int tipo);

    // The account, or none when no row has that id. Raises core's Exception on a database error.
    static std::optional<TDadosRecibo> Ler(TConexao &conexao, qint64 idConta);

    // valBaixa when not 0, else the total; the payment date when there is one, else the due date.
    static Currency Valor(const TDadosRecibo &d);
    static QDate Data(const TDadosRecibo &d);
    static bool Receber(const TDadosRecibo &d) { return d.Tipo == QLatin1String("C"); }
    static TParteRecibo Pagador(const TDadosRecibo &d, const TEmpresa &empresa);
    static TParteRecibo Emitente(const TDadosRecibo &d, const TEmpresa &empresa);

    // Page receipt texts.
    static QString Numero(const TDadosRecibo &d);        // 7 digits
    static QString ValorTexto(const TDadosRecibo &d);    // "R$ 1.234,50"
    static QString DataTexto(const TDadosRecibo &d);     // "dd/MM/yyyy"
    static QString ValorExtenso(const TDadosRecibo &d);  // "Cem Reais"
    static QString ReferenteA(const TDadosRecibo &d);    // history and "  Itens: a; b."
    // "City - UF, " and today's long date.
    static QString LinhaLocalData(const TEmpresa &empresa, const QDate &hoje);

    // The roll receipt's lines after the first (the printer commands), 48 columns.
    static QStringList LinhasBobina(const TDadosRecibo &d, const TEmpresa &empresa);
    // The whole roll job: ESC "M" SI, then every line ended by CR LF, in Windows-1252.
    static QByteArray BytesBobina(const TDadosRecibo &d, const TEmpresa &empresa);
    // Line 3 of the roll: the CNPJ at the left and the phone ending at column 48.
    static QString LinhaCnpjFone(const QString &cnpj, const QString &fone);
    // A text in pieces of `largura` characters (line breaks as blanks); none for an empty text.
    static QStringList Pedacos(const QString &texto, int largura);
};

// Boletos of our own: the FEBRABAN barcode and digitable line that every bank shares, the
// beneficiary, payer and title records, one bank object per boleto bank kind (its name, nosso
// número with its check digit, the 25-position free field and its CNAB remittance writer), and
// the fixed-width line builder the remittance writers use.
#pragma once

#include "core/CodeHelpers.h"
#include "core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// Layout of the printed boleto: delivery receipt, booklet, itemised invoice.
enum TLayoutBoleto { lPadraoEntrega, lCarne, lFaturaDetal };
// Remittance file layout: 240 or 400 characters a line.
enum TLayoutRemessa { c240, c400 };

// The shop's bank account as the bank knows it.
struct TCedenteBoleto
{
    QString CodigoCedente;
    QString Convenio;
    QString Agencia;
    QString AgenciaDigito;
    QString Conta;
    QString ContaDigito;
    QString Nome;
    QString CNPJCPF;
    QString UF;
    QString Cidade;
    QString Bairro;
    QString Logradouro;
    QString NumeroRes;
    QString Modalidade;
};

struct TSacadoBoleto
{
    QString NomeSacado;
    bool Juridica = false; // pJuridica; pFisica otherwise
    QString CNPJCPF;
    QString UF;
    QString Cidade;
    QString Bairro;
    QString Logradouro;
    QString Numero;
    QString CEP;
};

// One title (one account) to charge.
struct TTituloBoleto
{
    QString EspecieDoc = QStringLiteral("DM");
    bool Aceite = false;
    QDateTime DataProcessamento;
    QString LocalPagamento;
    int TotalParcelas = 0;
    int Parcela = 0;
    QDate Vencimento;
    QDate DataDocumento;
    QString NumeroDocumento;
    QString NossoNumero;
    QString Carteira;
    Currency PercentualMulta;
    Currency ValorMoraJuros; // interest for one day late, four decimals
    QString Competencia;
    QStringList Mensagem;
    TSacadoBoleto Sacado;
    Currency ValorDocumento;
    QStringList Detalhamento;
};

// The FEBRABAN part, the same for every bank. Each function raises core's Exception
// ("Boleto.<função>: ...") for what the fields cannot hold.
namespace Febraban {
// Modulus 10 with weights 2, 1, 2, ... from the right, products summed digit by digit.
int Modulo10(const QString &digits);
// The remainder of the weighted sum by 11, weights 2 up to `pesoMaximo` from the right, again
// from 2 after it.
int Resto11(const QString &digits, int pesoMaximo = 9);
// The general check digit of the 43 other positions: 11 - remainder, with 0, 10 and 11 giving 1.
int DigitoGeral(const QString &digits43);
// Days since 07/10/1997; from 22/02/2025 (9999 + 1 days) the count starts again at 1000.
// A date before 07/10/1997 or an invalid one is refused.
int FatorVencimento(const QDate &vencimento);
// The value in cents, 10 positions; a negative value or one above 99.999.999,99 is refused.
QString ValorCodigoBarras(Currency valor);
// The 44 positions: bank (3), currency 9, general digit, factor (4), value (10), free field (25).
QString CodigoBarras(const QString &banco, const QDate &vencimento, Currency valor, const QString &campoLivre);
// The 47 digits of the digitable line and their printed form
// "AAAAA.AAAAA BBBBB.BBBBBB CCCCC.CCCCCC D EEEEEEEEEEEEEE".
QString LinhaDigitavel(const QString &codigoBarras);
QString LinhaDigitavelFormatada(const QString &codigoBarras);
} // namespace Febraban

// A bank's boleto rules. The functions that read a title raise core's Exception with the
// user's message for what the bank's layout cannot take (a nosso número longer than the bank
// allows, an agency or account that does not fit, a bank whose layout is not available).
class TBancoBoleto
{
public:
    virtual ~TBancoBoleto() = default;

    virtual TTipoCobranca Tipo() const = 0;
    // The bank's FEBRABAN number, three digits, its check digit and both as printed ("001-9").
    virtual QString Numero() const = 0;
    virtual QString DigitoBanco() const = 0;
    QString NumeroComDigito() const;
    virtual QString Nome() const = 0;
    virtual TLayoutRemessa LayoutRemessa() const = 0;

    // Checks that the title and the beneficiary fit the bank's layout (raises otherwise).
    virtual void Validar(const TCedenteBoleto &cedente, const TTituloBoleto &titulo) const;
    // The nosso número as the bank's layout counts it, without its check digit, and the digit
    // ("" for the layouts that carry none).
    virtual QString NossoNumero(const TCedenteBoleto &cedente, const TTituloBoleto &titulo) const = 0;
    virtual QString DigitoNossoNumero(const TCedenteBoleto &cedente, const TTituloBoleto &titulo) const = 0;
    // The nosso número as printed on the boleto.
    virtual QString NossoNumeroImpresso(const TCedenteBoleto &cedente, const TTituloBoleto &titulo) const;
    // "Agência / Código do Beneficiário" as printed.
    virtual QString AgenciaCodigoCedente(const TCedenteBoleto &cedente) const;
    virtual QString CampoLivre(const TCedenteBoleto &cedente, const TTituloBoleto &titulo) const = 0;

    QString CodigoBarras(const TCedenteBoleto &cedente, const TTituloBoleto &titulo) const;

    // The remittance file's lines (without line ends) for `numero`, written on `agora`.
    virtual QStringList Remessa(const TCedenteBoleto &cedente, const QList<TTituloBoleto> &titulos, int numero,
                                const QDateTime &agora) const = 0;
    // The file name of the remittance `numero` written on `agora` as the beneficiary's
    // `sequencia`-th file of that day (from 1); empty when the bank names no such file.
    virtual QString NomeArquivoRemessa(const TCedenteBoleto &cedente, int numero, const QDateTime &agora,
                                       int sequencia) const;
    // Whether the name tells the day's files apart by their place (Bradesco, Sicredi) rather than
    // by the remittance number it carries.
    virtual bool NomePeloLugarNoDia() const { return false; }
};

// The bank object of a kind: Banco do Brasil, Santander, Caixa Econômica (SIGCB), Bradesco,
// Itaú and Sicredi. Banco do Nordeste, HSBC, Caixa SICOB and cobNenhum give an object that
// names the bank and refuses every title with a message.
std::unique_ptr<TBancoBoleto> CriarBancoBoleto(TTipoCobranca tipo);

// Writes the remittance of `titulos` into `pasta` (created when missing) with CR LF line ends,
// in ASCII, all or nothing, as the day's `sequencia`-th file, or the next place of the day whose
// name no file in the folder has yet (an existing file is never replaced); returns the file's
// name (without the folder) and, in `usada`, the place taken. Raises Exception, also when the
// bank names no further file that day.
QString GravarRemessa(const TBancoBoleto &banco, const TCedenteBoleto &cedente, const QList<TTituloBoleto> &titulos,
                      int numero, const QString &pasta, const QDateTime &agora = QDateTime::currentDateTime(),
                      int sequencia = 1, int *usada = nullptr);
// The same with the lines already built by `banco.Remessa`.
QString GravarLinhasRemessa(const TBancoBoleto &banco, const TCedenteBoleto &cedente, const QStringList &linhas,
                            int numero, const QString &pasta, const QDateTime &agora, int sequencia = 1,
                            int *usada = nullptr);

// The inscription (CPF or CNPJ) as the files and the form write it: punctuation dropped,
// letters in upper case (the alphanumeric CNPJ).
QString InscricaoBoleto(const QString &cpfCnpj);

// One fixed-width line of a remittance file, filled field by field from its first position,
// each field starting where the one before ended. Raises Exception on a field out of order or
// a value the field cannot hold.
class TLinhaCnab
{
public:
    explicit TLinhaCnab(int tamanho);
    // Digits right-aligned, zeros on the left.
    TLinhaCnab &N(int inicio, int fim, const QString &digitos);
    TLinhaCnab &N(int inicio, int fim, qint64 valor);
    // Money with two decimals (rounded by the ABNT rule), zeros on the left.
    TLinhaCnab &V(int inicio, int fim, Currency valor);
    // Text left-aligned, blanks on the right, cut to the field, upper case without accents: the
    // alphanumeric field's rule of the FEBRABAN CNAB 240 layout and of the banks' CNAB 400
    // manuals (a payer's name of 60 characters keeps the field's first 40); the stored name
    // stays whole.
    TLinhaCnab &A(int inicio, int fim, const QString &texto);
    // Blanks, zeros.
    TLinhaCnab &B(int inicio, int fim);
    TLinhaCnab &Z(int inicio, int fim);
    // A date in `formato` ("ddMMyy", "ddMMyyyy", "yyyyMMdd"); an invalid date gives zeros.
    TLinhaCnab &D(int inicio, int fim, const QDate &data, const char *formato);
    // An inscription: 14 or 15 positions right-aligned with zeros (letters allowed).
    TLinhaCnab &I(int inicio, int fim, const QString &cpfCnpj);
    // The whole line; raises when it is not filled to its end.
    QString Texto() const;

private:
    void Posicao(int inicio, int fim);
    int m_tamanho;
    QString m_texto;
};

// Upper case, accents removed, anything outside printable ASCII replaced by a blank.
QString TextoCnab(const QString &texto);

#include "fiscal/uValidarChave.h"

#include "core/TextHelpers.h"
#include "core/UValidadores.h"

#include <QChar>
#include <QRandomGenerator>

#include <algorithm>
#include <iterator>

namespace {

bool uValidarChave_Digitos(const QString &s)
{
    for (QChar c : s) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

bool uValidarChave_Alfanumerico(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

QString uValidarChave_Esquerda(const QString &s, int largura)
{
    return s.rightJustified(largura, QLatin1Char('0'), false);
}

} // namespace

int DigitoChaveNFe(const QString &parte43)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = parte43.size() - 1; i >= 0; --i) {
        soma += (parte43.at(i).unicode() - '0') * peso;
        peso = peso >= 9 ? 2 : peso + 1;
    }
    const int digito = 11 - soma % 11;
    return digito >= 10 ? 0 : digito;
}

TGeraChaveNFe::TGeraChaveNFe(quint8 modelo, quint8 ambiente)
    : fModelo(modelo), fAmbiente(ambiente), versao(QStringLiteral("3.10"))
{
}

bool TGeraChaveNFe::GeraID()
{
    ID.clear();
    cDV = 0;
    Erro.clear();
    const QString documento = RemoveSpecialChars(CnpjCpf, false).toUpper();
    const QString numerico = cNF;
    const auto recusa = [this](const QString &motivo) {
        Erro = motivo;
        return false;
    };
    if (cUF < 10 || cUF > 99) {
        return recusa(QStringLiteral("Código da UF da chave de acesso fora de 2 dígitos: ") + QString::number(cUF));
    }
    if (!dhEmi.isValid()) {
        return recusa(QStringLiteral("Informe a data de emissão da chave de acesso."));
    }
    if (documento.size() > 14 || !std::all_of(documento.begin(), documento.end(), uValidarChave_Alfanumerico)) {
        return recusa(QStringLiteral("CNPJ/CPF inválido para a chave de acesso: ") + CnpjCpf);
    }
    if (modelo.size() > 2 || !uValidarChave_Digitos(modelo)) {
        return recusa(QStringLiteral("Modelo inválido para a chave de acesso: ") + modelo);
    }
    if (serie < 0 || serie > 999) {
        return recusa(QStringLiteral("Série maior que 999 na chave de acesso: ") + QString::number(serie));
    }
    if (nNF < 0 || nNF > 999999999) {
        return recusa(QStringLiteral("Número maior que 999999999 na chave de acesso: ") + QString::number(nNF));
    }
    if (tpEmis < 0 || tpEmis > 9) {
        return recusa(QStringLiteral("Tipo de emissão inválido para a chave de acesso: ") + QString::number(tpEmis));
    }
    if (numerico.size() > 8 || !uValidarChave_Digitos(numerico)) {
        return recusa(QStringLiteral("Código numérico maior que 8 dígitos na chave de acesso: ") + numerico);
    }
    QString chave =
        QString::number(cUF) + dhEmi.toString(QStringLiteral("yyMM")) + uValidarChave_Esquerda(documento, 14) +
        uValidarChave_Esquerda(modelo, 2) + uValidarChave_Esquerda(QString::number(serie), 3) +
        uValidarChave_Esquerda(QString::number(nNF), 9) + QString::number(tpEmis) + uValidarChave_Esquerda(numerico, 8);
    cDV = DigitoChaveNFe(chave);
    chave += QString::number(cDV);
    ID = QStringLiteral("NFe") + chave;
    return true;
}

TValidaChaveNFe::TValidaChaveNFe(const QString &chave, TRelogio relogio) : fRelogio(std::move(relogio))
{
    SetChaveNFe(chave);
}

void TValidaChaveNFe::SetChaveNFe(const QString &chave)
{
    fUF.clear();
    fAno.clear();
    fMes.clear();
    fCnpj.clear();
    fModelo.clear();
    fSerie.clear();
    fNumero.clear();
    fTipo.clear();
    fCodAcesso.clear();
    fDV.clear();
    fChave.clear();
    for (QChar c : chave) {
        const QChar u = c.toUpper();
        if (uValidarChave_Alfanumerico(u) && c.unicode() < 128) {
            fChave += u;
        }
    }
    Validar();
}

int TValidaChaveNFe::GetNumero() const
{
    bool ok = false;
    const int n = fNumero.toInt(&ok);
    return ok && uValidarChave_Digitos(fNumero) ? n : 0;
}

void TValidaChaveNFe::Validar()
{
    fResultado.HasError = true;
    fResultado.Value = false;
    fResultado.Mensage.clear();
    const auto falha = [this](const char *mensagem) { fResultado.Mensage = QString::fromUtf8(mensagem); };
    if (fChave.size() != 44) {
        return falha("A chave de acesso deve conter 44 caracteres.");
    }
    fUF = fChave.mid(0, 2);
    fAno = fChave.mid(2, 2);
    fMes = fChave.mid(4, 2);
    fCnpj = fChave.mid(6, 14);
    fModelo = fChave.mid(20, 2);
    fSerie = fChave.mid(22, 3);
    fNumero = fChave.mid(25, 9);
    fTipo = fChave.mid(34, 1);
    fCodAcesso = fChave.mid(35, 8);
    fDV = fChave.mid(43, 1);

    // A part that is not all digits reads as 0, which no check accepts.
    const auto numero = [](const QString &s) { return uValidarChave_Digitos(s) ? s.toInt() : 0; };
    static const int estados[] = {11, 12, 13, 14, 15, 16, 17, 21, 22, 23, 24, 25, 26, 27,
                                  28, 29, 31, 32, 33, 35, 41, 42, 43, 50, 51, 52, 53};
    const int uf = numero(fUF);
    if (std::find(std::begin(estados), std::end(estados), uf) == std::end(estados)) {
        return falha("Código da UF inválido.");
    }
    const QDate hoje = fRelogio ? fRelogio() : QDate::currentDate();
    const int y = hoje.year() - 2000;
    const int ano = uValidarChave_Digitos(fAno) ? fAno.toInt() : -1000;
    if (ano < y - 15 || ano > y + 5) {
        return falha("Ano inválido.");
    }
    const int mes = numero(fMes);
    if (mes < 1 || mes > 12) {
        return falha("Mês inválido.");
    }
    if (!IsValidCNPJ(fCnpj)) {
        return falha("CNPJ inválido.");
    }
    const int modelo = numero(fModelo);
    if (modelo != 55 && modelo != 58 && modelo != 65) {
        return falha("Modelo inválido.");
    }
    // Only the issuer's place may hold letters.
    const QString resto = fSerie + fNumero + fTipo + fCodAcesso + fDV;
    if (!uValidarChave_Digitos(resto) ||
        DigitoChaveNFe(fUF + fAno + fMes + fCnpj + fModelo + fSerie + fNumero + fTipo + fCodAcesso) != fDV.toInt()) {
        return falha("A chave informada é inválida.");
    }
    fResultado.HasError = false;
    fResultado.Value = true;
}

bool CodigoNumericoAceito(const QString &cNF, qint64 nNF)
{
    if (cNF.size() != 8 || !uValidarChave_Digitos(cNF) || cNF.toLongLong() == nNF) {
        return false;
    }
    // One digit repeated, or each digit one above the one before it (9 followed by 0).
    bool repetido = true, ascendente = true;
    for (qsizetype i = 1; i < cNF.size(); ++i) {
        const int antes = cNF.at(i - 1).digitValue(), agora = cNF.at(i).digitValue();
        repetido = repetido && agora == antes;
        ascendente = ascendente && agora == (antes + 1) % 10;
    }
    return !repetido && !ascendente;
}

QString SortearCodigoNumerico(qint64 nNF)
{
    for (;;) {
        const QString c =
            QString::number(QRandomGenerator::system()->bounded(100000000U)).rightJustified(8, QLatin1Char('0'));
        bool descendente = true;
        for (qsizetype i = 1; i < c.size(); ++i) {
            descendente = descendente && c.at(i).digitValue() == (c.at(i - 1).digitValue() + 9) % 10;
        }
        if (CodigoNumericoAceito(c, nNF) && !descendente) {
            return c;
        }
    }
}

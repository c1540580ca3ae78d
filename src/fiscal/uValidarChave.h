// Access keys of NF-e and NFC-e (44 characters): building a key with its "NFe" identifier and
// check digit from a document's fields, and splitting and checking a key typed or read from a
// file. The issuer's place (positions 7-20) may hold an alphanumeric CNPJ; every character of
// the key counts in the check digit as its ASCII code less 48, so digit-only keys keep their
// digit.
#pragma once

#include "core/uReturnCustom.h"
#include "fiscal/UFuncoesNFe.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>

// The modulo-11 check digit of the first 43 characters of a key (weights 2 to 9 from the
// right; remainders 0 and 1 give 0).
int DigitoChaveNFe(const QString &parte43);

// Whether the authority takes `cNF` as the numeric code of the note numbered `nNF`: eight
// digits, not the note's number, none of the codes of one repeated digit nor the ascending runs
// ("12345678" ... "01234567") (MOC rule B03-10, rejection 897 "Código numérico em formato
// inválido").
bool CodigoNumericoAceito(const QString &cNF, qint64 nNF);
// Eight random digits from the system's cryptographic source that CodigoNumericoAceito takes for
// `nNF`; also never a descending run, which only looks guessable.
QString SortearCodigoNumerico(qint64 nNF);

class TGeraChaveNFe
{
public:
    TGeraChaveNFe(quint8 modelo, quint8 ambiente);

    // Builds the key, ID and cDV. False, with ID empty and the reason in Erro, when a part
    // does not fit its place (a state code not of two digits, series above 999, number above
    // 999999999, emission type above 9, a numeric code of more than 8 digits, a document of
    // more than 14 characters or with other than digits and letters): such a key would be
    // longer than 44 characters.
    bool GeraID();
    // "NFe" followed by the key.
    QString getID() const { return ID; }

    quint8 fModelo;
    quint8 fAmbiente;
    TStringListNFe Texto;
    QString versao;
    QString ID;
    int cUF = 0;
    QDateTime dhEmi;
    QString CnpjCpf; // masks allowed; letters taken in upper case
    QString modelo;
    int serie = 0;
    int nNF = 0;
    int tpEmis = 0;
    QString cNF;
    int cDV = 0;
    QString Erro;
};

class TValidaChaveNFe
{
public:
    // Gives today's date for the year window; the workstation's date when empty.
    using TRelogio = std::function<QDate()>;

    explicit TValidaChaveNFe(const QString &chave, TRelogio relogio = {});
    // Keeps the digits and letters of `chave` (masks removed, letters upper-cased) and checks
    // them at once: length, state, year, month, CNPJ, model and check digit, in this order.
    void SetChaveNFe(const QString &chave);
    TReturnBoolean GetResultado() const { return fResultado; }

    QString UF() const { return fUF; }
    QString Ano() const { return fAno; }
    QString Mes() const { return fMes; }
    QString Cnpj() const { return fCnpj; }
    QString Modelo() const { return fModelo; }
    QString Serie() const { return fSerie; }
    // The number part; 0 when it is not numeric.
    int Numero() const { return GetNumero(); }
    int GetNumero() const;
    QString Tipo() const { return fTipo; }
    QString CodAcesso() const { return fCodAcesso; }
    QString DV() const { return fDV; }

private:
    void Validar();

    TRelogio fRelogio;
    QString fChave;
    QString fUF, fAno, fMes, fCnpj, fModelo, fSerie, fNumero, fTipo, fCodAcesso, fDV;
    TReturnBoolean fResultado;
};

// The line records of the service-invoice text files exchanged with the municipal system: the
// RPS batch written by the program, the authorisation and return files read back. Each record
// keeps its fields as the texts of the line; the setters clean and check a value before it is kept.
#pragma once

#include "core/Currency.h"
#include "core/uObjList.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

// Scoped: the SAT's own regime names (rtNormal, rtSimplesNacional) live beside these.
enum class TTributacao { tSem = 0, tNoMunicipio = 1, tForaMunicipio = 2 };
enum class TRegimeTributacao {
    rtSem = 0,
    rtNormal = 1,
    rtSimplesNacional = 2,
    rtImuneIsento = 3,
    rtTrimestral = 4,
    rtEstimativa = 5,
    rtNaoIncidente = 6,
    rtMEI = 7
};
enum class TStatusServico { snfSem = 0, snfNorma = 1, snfCancelada = 2 };
enum class TTipoProcessamento { tpHomologacao, tpProducao };

// The name of the batch of the RPS `primeiro` to `ultimo`: RPS_de_0000005_a_0000017.txt. Built
// from the numbers alone, so that nothing read from a file reaches a path.
QString NomeArquivoRps(qint64 primeiro, qint64 ultimo);

// The fields of a line split on "|": empty fields kept, a separator at the end gives an empty
// last field. Raises EListError naming the count when the line has fewer than `minimo` fields.
QStringList CamposLinhaNfse(const QString &linha, int minimo);

// The service taker of an RPS or NFS-e line. Setters raise EParamError with the bare message
// and keep the previous value then; a "|" or a line break in a text becomes a blank, so that a
// value never shifts the fields after it.
class TTomadorDTL
{
public:
    QString CpfCnpj() const { return fTCpfCnpj; }
    QString Nome() const { return fTNom; }
    QString InscricaoMuni() const { return fTIns; }
    QString Logradouro() const { return fTLog; }
    QString Numero() const { return fTNum; }
    QString Complemento() const { return fTCpl; }
    QString Bairro() const { return fTBai; }
    QString CEP() const { return fTCep; }
    QString Cidade() const { return fTCid; }
    QString UF() const { return fTUf; }
    QString Telefone() const { return fTTel; }
    QString EMail() const { return fTEml; }

    // 11 characters a valid CPF, 14 a valid CNPJ (digits, or letters and digits, kept in capitals).
    void SetCpfCnpj(const QString &value);
    void SetNome(const QString &value);
    void SetInscricaoMuni(const QString &value);
    void SetLogradouro(const QString &value);
    void SetNumero(const QString &value);
    void SetComplemento(const QString &value);
    void SetBairro(const QString &value);
    void SetCEP(const QString &value);
    void SetCidade(const QString &value);
    void SetUF(const QString &value);
    void SetTelefone(const QString &value);
    void SetEMail(const QString &value);

private:
    QString fTCpfCnpj, fTNom, fTIns, fTLog, fTNum, fTCpl, fTBai, fTCep, fTCid, fTUf, fTTel, fTEml;
};

// What RPS and NFS-e lines share; owns its taker.
class ANfseDTL
{
public:
    ANfseDTL();
    virtual ~ANfseDTL();
    ANfseDTL(const ANfseDTL &) = delete;
    ANfseDTL &operator=(const ANfseDTL &) = delete;

    // The line, without line end.
    virtual QString ToString() const = 0;

    qint64 RPSNumero() const;
    QString NFSeCodVer() const { return fNfseCodVer; }
    QDate DataEmissao() const;
    QString CNAE() const { return fCnae; }
    QString ServicoCodigo() const { return fSrvCod; }
    qint64 Quantidade() const;
    Currency ValorUnitario() const;
    QString Descricao() const { return fSrvDsc; }
    QString Logradouro() const { return fLprEnd; }
    QString Cidade() const { return fLprCId; }
    QString CodigoUF() const { return fLprUf; }
    Currency PIS() const;
    Currency COFINS() const;
    Currency IRRF() const;
    Currency CSLL() const;
    Currency DescontoCondicional() const;
    Currency DescontoIncondicional() const;
    Currency OutrasRetencoes() const;
    Currency Deducoes() const;
    bool ISSRetido() const;
    TTributacao NaturezaOperacao() const;
    TRegimeTributacao RegimeTributacao() const;
    bool SimplesNacional() const;
    QString MotivoCancelamento() const { return fMotCan; }
    QString Observacao() const { return fObs; }
    TTomadorDTL &Tomador() const { return *fTomador; }

    void SetRPSNumero(qint64 value);
    void SetNFSeCodVer(const QString &value);
    void SetDataEmissao(const QDate &value);
    void SetCNAE(const QString &value);
    void SetServicoCodigo(const QString &value);
    void SetQuantidade(qint64 value);
    void SetValorUnitario(Currency value);
    void SetDescricao(const QString &value);
    void SetLogradouro(const QString &value);
    void SetCidade(const QString &value);
    void SetCodigoUF(const QString &value);
    void SetPIS(Currency value);
    void SetCOFINS(Currency value);
    void SetIRRF(Currency value);
    void SetCSLL(Currency value);
    void SetDescontoCondicional(Currency value);
    void SetDescontoIncondicional(Currency value);
    void SetOutrasRetencoes(Currency value);
    void SetDeducoes(Currency value);
    void SetISSRetido(bool value);
    void SetNaturezaOperacao(TTributacao value);
    void SetRegimeTributacao(TRegimeTributacao value);
    void SetSimplesNacional(bool value);
    void SetMotivoCancelamento(const QString &value);
    void SetObservacao(const QString &value);

protected:
    QString fRpsNum, fNfseCodVer, fDtEmissao, fCnae, fSrvCod, fSrvQtd, fSrvVun, fSrvDsc, fLprEnd, fLprCId, fLprUf, fPis,
        fCofins, fIrrf, fCsll, fDscCon, fDscInc, fOtRet, fDed, fIssRet, fNOp, fRegTrib, fOptSN, fMotCan, fObs;
    std::unique_ptr<TTomadorDTL> fTomador;
};

// One RPS of the batch: an "N" line of 40 fields, or the 5-field "C" line when cancelled.
class TRpsDTL : public ANfseDTL
{
public:
    QString ToString() const override;

    Currency AliquotaSN() const;
    bool InsentivoCultural() const;
    Currency INSS() const;
    bool Cancelado() const { return fCancelado; }

    void SetAliquotaSN(Currency value);
    void SetInsentivoCultural(bool value);
    void SetINSS(Currency value);
    void SetCancelado(bool value) { fCancelado = value; }

private:
    QString fAliqSN, fIctCult, fInss;
    bool fCancelado = false;
};

// One NFS-e line of the return file (49 fields read).
class TNfseDTL : public ANfseDTL
{
public:
    QString ToString() const override;
    // Positions 1 to 6 and 19 to 48 are kept as read, the taker's (7 to 18) go through its
    // setters. The file comes from outside, so the numbers, the verification code and the amounts
    // written back into the items are checked as their setters would: a line that breaks a rule
    // fails with that rule's message.
    void LerLinha(const QString &linha);

    qint64 NFSeNumero() const;
    qint64 Serie() const;
    QString Competencia() const { return fNfseComp; }
    Currency TotalServico() const;
    Currency RetencoesFederais() const;
    Currency ValorLiquido() const;
    Currency BaseCalculo() const;
    Currency Aliquota() const;
    Currency ISS() const;
    TStatusServico Status() const;
    QDate DataCancelamento() const;
    int QtdeCampos() const { return 50; }

    void SetNFSeNumero(qint64 value);
    void SetSerie(qint64 value);
    // "MM/yyyy" (any separator): month and year forming a real date.
    void SetCompetencia(const QString &value);
    void SetTotalServico(Currency value);
    void SetRetencoesFederais(Currency value);
    void SetValorLiquido(Currency value);
    void SetBaseCalculo(Currency value);
    void SetAliquota(Currency value);
    void SetISS(Currency value);
    void SetStatus(TStatusServico value);
    void SetDataCancelamento(const QDate &value);

private:
    QString fNfseNum, fNfseSer, fNfseDta, fNfseComp, fSrvVtl, fRetFed, fValLiq, fBasCalc, fAliq, fIss, fStatus, fMtvClm,
        fDtaClm;
};

// The header line "A" of the batch.
class TEnvioDTL
{
public:
    QString ToString() const;

    QString Versao() const { return fVersao; }
    QDate DataInicio() const;
    QDate DataFim() const;
    qint64 Quantidade() const;
    TTipoProcessamento Processamento() const;

    void SetVersao(const QString &value);
    void SetDataInicio(const QDate &value);
    void SetDataFim(const QDate &value);
    void SetQuantidade(qint64 value);
    void SetProcessamento(TTipoProcessamento value);

private:
    QString fVersao, fDtaIni, fDtaFim, fQtdeRps = QStringLiteral("0"), fTipoProc;
};

// The header line of the authorisation file.
class TAutorizacaoDTL
{
public:
    void LerLinha(const QString &linha);

    QString Versao() const { return fVersao; }
    QString Protocolo() const { return fProtocolo; }
    QDate Data() const;
    qint64 RpsInicial() const;
    qint64 Quantidade() const;
    int QtdeCampos() const { return 6; }

    void SetVersao(const QString &value);
    void SetProtocolo(const QString &value);
    void SetData(const QDate &value);
    void SetRpsInicial(qint64 value);
    void SetQuantidade(qint64 value);

private:
    QString fVersao, fProtocolo, fData, fNumIni, fQtdeRps;
};

// One authorised RPS number of the authorisation file.
class TRegistroDTL
{
public:
    // The number must be a positive whole number and the code pass its setter: both go to the
    // table of free numbers.
    void LerLinha(const QString &linha);

    qint64 RpsNum() const;
    QString RpsCodVer() const { return fRpsCodVer; }
    int QtdeCampos() const { return 3; }

    void SetRpsNum(qint64 value);
    void SetRpsCodVer(const QString &value);

private:
    QString fRpsNum, fRpsCodVer;
};

// The header line of the return file.
class TRecebimentoDTL
{
public:
    void LerLinha(const QString &linha);

    QString Versao() const { return fVersao; }
    qint64 NfseInicial() const;
    qint64 Quantidade() const;
    int QtdeCampos() const { return 4; }

    void SetVersao(const QString &value);
    void SetNfseInicial(qint64 value);
    void SetQuantidade(qint64 value);

private:
    QString fVersao, fNfseIni, fQtdeNfse;
};

class TListaRPS : public TObjLst<TRpsDTL>
{
public:
    TListaRPS() : TObjLst<TRpsDTL>(true) {}
    TRpsDTL *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    // The record at aIndex is freed; aValue, owned from now on, takes its place.
    void SetObject(qsizetype aIndex, TRpsDTL *aValue);
};

class TListaNFSe : public TObjLst<TNfseDTL>
{
public:
    TListaNFSe() : TObjLst<TNfseDTL>(true) {}
    TNfseDTL *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    void SetObject(qsizetype aIndex, TNfseDTL *aValue);
};

class TListaRegistro : public TObjLst<TRegistroDTL>
{
public:
    TListaRegistro() : TObjLst<TRegistroDTL>(true) {}
    TRegistroDTL *GetObject(qsizetype aIndex) const { return Items(aIndex); }
    void SetObject(qsizetype aIndex, TRegistroDTL *aValue);
};

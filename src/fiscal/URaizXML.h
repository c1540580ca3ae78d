// The NF-e and NFC-e builder: turns one stored fiscal movement (its row, items, referenced
// documents and the accounts launched for it) into a note of layout 4.00 inside the emitter's
// document holder (or a holder of its own), and writes the note's file in a private folder of
// the user. The payment classes TConta and TLstContas carry the note's payments.
#pragma once

#include "core/Currency.h"
#include "core/uReturnCustom.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TConexao;
class TComponenteNFe;

// One payment of the note.
class TConta
{
public:
    QString NumeroAutorizacao;
    Currency Valor;
    bool AVista = false;
    QString CNPJAdquirente;
    int TipoPagamento = 0;
    int TipoIntegracao = 0;
    QDate DtVencimento;
    int CodigoBandeira = 0;
    // The payment type's description: xPag of the means "99 - Outros".
    QString Descricao;
};

// The note's payments with their totals.
class TLstContas : public QList<std::shared_ptr<TConta>>
{
public:
    Currency TotalNota;
    Currency TotalDesconto;

    Currency GetTotalConta() const;
    Currency GetAVistaConta() const;
    Currency GetAPrazoConta() const;
    Currency GetBrutoNota() const { return TotalNota + TotalDesconto; }
    Currency GetLiquidoNota() const { return TotalNota; }
    // Spreads TotalNota - GetTotalConta over the accounts in proportion to their values
    // (two decimals, the remainder on the largest), so that they add up to TotalNota.
    // Nothing happens for an empty list or one that already adds up.
    void RatiarContas();
};

class TRaizXML
{
public:
    // With a holder, the note is built in it as its owner configured it; without one, the
    // builder makes and configures its own from the settings.
    explicit TRaizXML(TConexao &aConector, TComponenteNFe *aACBrNFe = nullptr);
    ~TRaizXML();
    TRaizXML(const TRaizXML &) = delete;
    TRaizXML &operator=(const TRaizXML &) = delete;

    qint64 Movimentacao() const { return FMov; }
    void SetMovimentacao(qint64 value) { FMov = value; }

    // Builds the note of the movement and writes its file; raises "TRaizXML.Salvar" + CR + the
    // reason on any failure, and then no file is written.
    bool Salvar();
    // Builds the note in the holder only, with no file: the emission signs and keeps it from
    // memory. Raises as Salvar does.
    void Montar();
    // The 44-character key of the note held; empty without one.
    QString GetChaveNfe() const;
    QString ChaveNfe() const { return GetChaveNfe(); }
    QString FileName() const { return fFileName; }
    // The schema and rule check of the notes held: HasError with the errors in Value.
    TReturnString Validar();

    TComponenteNFe *Componente() const { return fACBrNFe; }

    // The clock of the year's share and of the contingency default (the workstation's by default).
    void SetRelogio(std::function<QDateTime()> relogio) { fRelogio = std::move(relogio); }
    // The moment and reason of this note's contingency (dhCont, xJust), in place of the settings'.
    void SetContingencia(const QDateTime &dhCont, const QString &xJust)
    {
        fDhContingencia = dhCont;
        fMotivoContingencia = xJust;
    }
    // The folder above the private output folder (TEMP, else the system's temporary folder).
    void SetPastaTemporaria(const QString &pasta) { fPastaTemporaria = pasta; }
    // The private folder the files go to: created with mode 0700, refused when it is a link or
    // another user's.
    QString PastaSaida() const;

private:
    void Construir(bool gravarArquivo);

    bool bDestruirACBr = false;
    QString fFileName;
    TComponenteNFe *fACBrNFe = nullptr;
    qint64 FMov = 0;
    TConexao *FConector = nullptr;
    std::function<QDateTime()> fRelogio;
    QDateTime fDhContingencia;
    QString fMotivoContingencia;
    QString fPastaTemporaria;
};

// The codes of the note's items (not cancelled) against their tables, as the company's regime
// reads them (CST, CSOSN, origin, CFOP, IPI, PIS, COFINS): the first fault naming its item, empty
// when all pass. The emission runs it before a number is drawn.
QString ConferirCodigosItensNFe(TConexao &conexao, qint64 idMovimentacao);

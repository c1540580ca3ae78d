// A receipt-printer driver for tests of the code that prints receipts: it keeps every line,
// barcode, cut and logo it is given, with the style each came with, and the jobs it printed, in a
// record that outlives the drivers (callers free theirs after each job). TImpressoraDeTeste puts
// it in the factory's place for one maker while a test runs.
#pragma once

#include "devices/UMiniImpressora.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct TItemGravado
{
    enum class TTipo { Texto, CodigoBarras, Corte, Imagem };
    TTipo Tipo = TTipo::Texto;
    // The line's text, or the barcode's code.
    QString Texto;
    // The style given with a text line; none for a plain line.
    std::optional<TFonteMiniImpressora> Fonte;
    TCodigoBarras CodigoBarras = TCodigoBarras::ean13;

    // The style as printed (a line without a style prints plain, left-aligned, normal density).
    bool Negrito() const { return Fonte && Fonte->Negrito; }
    bool Italico() const { return Fonte && Fonte->Italico; }
    bool Sublinhado() const { return Fonte && Fonte->Sublinhado; }
    bool DuplaAltura() const { return Fonte && Fonte->DuplaAltura; }
    bool FonteElite() const { return Fonte && Fonte->FonteElite; }
    TAlinhamento Alinhamento() const { return Fonte ? Fonte->Alinhamento : TAlinhamento::AEsquerda; }
    TDensidade Densidade() const { return Fonte ? Fonte->Densidade : TDensidade::Normal; }
};

struct TTrabalhoGravado
{
    QList<TItemGravado> Itens;
    bool LinhaALinha = false;

    // The texts of the job's text lines, in order.
    QStringList Textos() const;
    // The text lines that hold `trecho`.
    QList<TItemGravado> LinhasCom(const QString &trecho) const;
    int Contar(TItemGravado::TTipo tipo) const;
};

class TGravacaoImpressora
{
public:
    QList<TTrabalhoGravado> Trabalhos;
    int Criados = 0;
    int Liberados = 0;
    int Gavetas = 0;
    QStringList ImagensCarregadas;
    // When set: the factory's creator raises it (as a device that is not found would), Imprimir
    // raises it after emptying the buffer when asked, AbrirGaveta raises it.
    QString ErroAoCriar;
    QString ErroAoImprimir;
    QString ErroAoAbrirGaveta;

    // The last job printed; fails the test when there is none.
    const TTrabalhoGravado &Ultimo() const;
    // Every text line of every job, in order.
    QStringList TodosOsTextos() const;
};

class TMiniImpressoraGravadora : public AMiniImpressora
{
public:
    // `spooler`: behaves as the spooler drivers do (an empty job still prints; Spooler() true).
    explicit TMiniImpressoraGravadora(std::shared_ptr<TGravacaoImpressora> gravacao = nullptr, bool spooler = false);
    ~TMiniImpressoraGravadora() override;

    void TratarRetorno(short codigo) override;
    bool Imprimir(bool LimparBuffer) override;
    void CarregarImagem(const QString &Arquivo) override;
    void AddTexto(const QString &Texto, const TFonteMiniImpressora *Fonte = nullptr) override;
    void AddCodigoBarras(const QString &CodigoBarras, TCodigoBarras Tipo) override;
    void AddCorte() override;
    void AddImagem() override;
    void LimparBuf() override;
    void AbrirGaveta() override;

    std::shared_ptr<TGravacaoImpressora> Gravacao;
    // The job being built.
    QList<TItemGravado> Pendentes;

private:
    void Adicionar(const TItemGravado &item, const QString &marcacao);
};

// While it lives, TMiniImpressoraFactory::GetAMiniImpressora gives a recorder for that maker
// (the settings file must name the maker; callers skip printing for maker 3).
class TImpressoraDeTeste
{
public:
    explicit TImpressoraDeTeste(TImpressoras fabricante = TImpressoras::impEpsonPOS, bool spooler = false);
    ~TImpressoraDeTeste();
    TImpressoraDeTeste(const TImpressoraDeTeste &) = delete;
    TImpressoraDeTeste &operator=(const TImpressoraDeTeste &) = delete;

    TGravacaoImpressora &Gravacao() { return *m_gravacao; }
    TGravacaoImpressora *operator->() { return m_gravacao.get(); }

private:
    TImpressoras m_fabricante;
    std::shared_ptr<TGravacaoImpressora> m_gravacao;
    TMiniImpressoraFactory::TCriador m_anterior;
};

#include "MiniImpressoraGravadora.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

QStringList TTrabalhoGravado::Textos() const
{
    QStringList textos;
    for (const TItemGravado &item : Itens) {
        if (item.Tipo == TItemGravado::TTipo::Texto) {
            textos << item.Texto;
        }
    }
    return textos;
}

QList<TItemGravado> TTrabalhoGravado::LinhasCom(const QString &trecho) const
{
    QList<TItemGravado> linhas;
    for (const TItemGravado &item : Itens) {
        if (item.Tipo == TItemGravado::TTipo::Texto && item.Texto.contains(trecho)) {
            linhas << item;
        }
    }
    return linhas;
}

int TTrabalhoGravado::Contar(TItemGravado::TTipo tipo) const
{
    int n = 0;
    for (const TItemGravado &item : Itens) {
        n += item.Tipo == tipo ? 1 : 0;
    }
    return n;
}

const TTrabalhoGravado &TGravacaoImpressora::Ultimo() const
{
    static const TTrabalhoGravado vazio;
    if (Trabalhos.isEmpty()) {
        ADD_FAILURE() << "no job was printed";
        return vazio;
    }
    return Trabalhos.last();
}

QStringList TGravacaoImpressora::TodosOsTextos() const
{
    QStringList textos;
    for (const TTrabalhoGravado &t : Trabalhos) {
        textos << t.Textos();
    }
    return textos;
}

TMiniImpressoraGravadora::TMiniImpressoraGravadora(std::shared_ptr<TGravacaoImpressora> gravacao, bool spooler)
    : Gravacao(gravacao ? std::move(gravacao) : std::make_shared<TGravacaoImpressora>())
{
    fSpooler = spooler;
    ++Gravacao->Criados;
}

TMiniImpressoraGravadora::~TMiniImpressoraGravadora()
{
    LimparBuf();
    ++Gravacao->Liberados;
}

void TMiniImpressoraGravadora::TratarRetorno(short) {}

bool TMiniImpressoraGravadora::Imprimir(bool LimparBuffer)
{
    if (!Gravacao->ErroAoImprimir.isEmpty()) {
        if (LimparBuffer) {
            LimparBuf();
        }
        throw Exception(Gravacao->ErroAoImprimir);
    }
    if (Pendentes.isEmpty() && !fSpooler) {
        return false;
    }
    TTrabalhoGravado trabalho;
    trabalho.Itens = Pendentes;
    trabalho.LinhaALinha = fLinhaALinha;
    Gravacao->Trabalhos << trabalho;
    if (LimparBuffer) {
        LimparBuf();
    }
    return true;
}

void TMiniImpressoraGravadora::CarregarImagem(const QString &Arquivo)
{
    Gravacao->ImagensCarregadas << Arquivo;
}

void TMiniImpressoraGravadora::Adicionar(const TItemGravado &item, const QString &marcacao)
{
    Pendentes << item;
    lTexto << marcacao;
}

void TMiniImpressoraGravadora::AddTexto(const QString &Texto, const TFonteMiniImpressora *Fonte)
{
    TItemGravado item;
    item.Texto = Texto;
    if (Fonte) {
        item.Fonte = *Fonte;
    }
    Adicionar(item, Texto);
}

void TMiniImpressoraGravadora::AddCodigoBarras(const QString &CodigoBarras, TCodigoBarras Tipo)
{
    TItemGravado item;
    item.Tipo = TItemGravado::TTipo::CodigoBarras;
    item.Texto = CodigoBarras;
    item.CodigoBarras = Tipo;
    Adicionar(item, QStringLiteral("<codigo de barras> ") + CodigoBarras);
}

void TMiniImpressoraGravadora::AddCorte()
{
    TItemGravado item;
    item.Tipo = TItemGravado::TTipo::Corte;
    Adicionar(item, QStringLiteral("<corte>"));
}

void TMiniImpressoraGravadora::AddImagem()
{
    TItemGravado item;
    item.Tipo = TItemGravado::TTipo::Imagem;
    Adicionar(item, QStringLiteral("<imagem>"));
}

void TMiniImpressoraGravadora::LimparBuf()
{
    Pendentes.clear();
    lTexto.clear();
}

void TMiniImpressoraGravadora::AbrirGaveta()
{
    if (!Gravacao->ErroAoAbrirGaveta.isEmpty()) {
        throw Exception(Gravacao->ErroAoAbrirGaveta);
    }
    ++Gravacao->Gavetas;
}

TImpressoraDeTeste::TImpressoraDeTeste(TImpressoras fabricante, bool spooler)
    : m_fabricante(fabricante), m_gravacao(std::make_shared<TGravacaoImpressora>())
{
    std::shared_ptr<TGravacaoImpressora> gravacao = m_gravacao;
    m_anterior =
        TMiniImpressoraFactory::RegistrarCriador(fabricante, [gravacao, spooler]() -> std::unique_ptr<AMiniImpressora> {
            if (!gravacao->ErroAoCriar.isEmpty()) {
                throw Exception(gravacao->ErroAoCriar);
            }
            return std::make_unique<TMiniImpressoraGravadora>(gravacao, spooler);
        });
}

TImpressoraDeTeste::~TImpressoraDeTeste()
{
    TMiniImpressoraFactory::RegistrarCriador(m_fabricante, std::move(m_anterior));
}

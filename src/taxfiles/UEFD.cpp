#include "taxfiles/UEFD.h"

#include "core/CodePages.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "shell/UVariaveisGlobais.h"
#include "taxfiles/UBloco0.h"
#include "taxfiles/UBloco1.h"
#include "taxfiles/UBloco9.h"
#include "taxfiles/UBlocoB.h"
#include "taxfiles/UBlocoC.h"
#include "taxfiles/UBlocoD.h"
#include "taxfiles/UBlocoE.h"
#include "taxfiles/UBlocoG.h"
#include "taxfiles/UBlocoH.h"
#include "taxfiles/UBlocoK.h"
#include "taxfiles/UProgressoEFD.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlQuery>
#include <QVariant>

#include <exception>
#include <functional>

namespace UEFD {

namespace {

// The progress window is released however the run ends.
class UEFD_FechaProgresso
{
public:
    explicit UEFD_FechaProgresso(UProgressoEFD::TProgressoEFD &p) : m_p(p) {}
    ~UEFD_FechaProgresso() { m_p.Fechar(); }
    UEFD_FechaProgresso(const UEFD_FechaProgresso &) = delete;
    UEFD_FechaProgresso &operator=(const UEFD_FechaProgresso &) = delete;

private:
    UProgressoEFD::TProgressoEFD &m_p;
};

// The month's large sorts (its documents in the file's order, their C190 groups) kept in memory
// while the file is made: past the server's default buffer a sort goes through merge passes on
// disk and grows faster than the month's documents. The session's own size comes back after.
class UEFD_BufferOrdenacao
{
public:
    static constexpr qlonglong Tamanho = 32LL * 1024 * 1024;

    explicit UEFD_BufferOrdenacao(TConexao *conexao) : m_conexao(conexao)
    {
        QSqlQuery q(m_conexao->Db());
        if (!q.exec(QStringLiteral("SELECT @@SESSION.sort_buffer_size")) || !q.next()) {
            return;
        }
        const qlonglong atual = q.value(0).toLongLong();
        if (atual > 0 && atual < Tamanho &&
            q.exec(QStringLiteral("SET SESSION sort_buffer_size = ") + QString::number(Tamanho))) {
            m_anterior = atual;
        }
    }
    ~UEFD_BufferOrdenacao()
    {
        if (m_anterior > 0) {
            QSqlQuery q(m_conexao->Db());
            q.exec(QStringLiteral("SET SESSION sort_buffer_size = ") + QString::number(m_anterior));
        }
    }
    UEFD_BufferOrdenacao(const UEFD_BufferOrdenacao &) = delete;
    UEFD_BufferOrdenacao &operator=(const UEFD_BufferOrdenacao &) = delete;

private:
    TConexao *m_conexao;
    qlonglong m_anterior = 0;
};

} // namespace

TEFD::TEFD(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw Exception(QStringLiteral("Informe um conector."));
    }
    FBloco0 = std::make_unique<UBloco0::TBloco0>(conector);
    FBlocoB = std::make_unique<UBlocoB::TBlocoB>(conector);
    FBlocoC = std::make_unique<UBlocoC::TBlocoC>(conector);
    FBlocoD = std::make_unique<UBlocoD::TBlocoD>(conector);
    FBlocoE = std::make_unique<UBlocoE::TBlocoE>(conector);
    FBlocoG = std::make_unique<UBlocoG::TBlocoG>(conector);
    FBlocoH = std::make_unique<UBlocoH::TBlocoH>(conector);
    FBlocoK = std::make_unique<UBlocoK::TBlocoK>(conector);
    FBloco1 = std::make_unique<UBloco1::TBloco1>(conector);
    FBloco9 = std::make_unique<UBloco9::TBloco9>(conector);
}

TEFD::~TEFD() = default;

QString TEFD::NomeArquivoErros(const QString &arquivo)
{
    const QFileInfo fi(arquivo);
    const QString sufixo = fi.suffix();
    const QString nome =
        fi.completeBaseName() + QStringLiteral("_Erros") + (sufixo.isEmpty() ? QString() : QLatin1Char('.') + sufixo);
    return QDir(fi.path()).filePath(nome);
}

QByteArray TEFD::Codificar(const QStringList &linhas)
{
    QByteArray b;
    for (const QString &l : linhas) {
        b.append(CodificarPagina(l, TPaginaCodigo::pc1252));
        b.append("\r\n");
    }
    return b;
}

void TEFD::Gravar(const QString &nome, const QStringList &linhas)
{
    QSaveFile f(nome);
    if (!f.open(QIODevice::WriteOnly)) {
        throw Exception(QStringLiteral("Não foi possível criar o arquivo ") + nome + QStringLiteral(": ") +
                        f.errorString());
    }
    const QByteArray b = Codificar(linhas);
    if (f.write(b) != b.size() || !f.commit()) {
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + nome + QStringLiteral(": ") +
                        f.errorString());
    }
}

void TEFD::Gerar(UProgressoEFD::TProgressoEFD &progresso)
{
    // A period without a layout of its own is refused before any block runs.
    UBaseEFD::ExigirVersaoLeiaute(DataInicio, DataFim);
    // What each block needs, all before the first one runs.
    FBloco0->DataInicio = DataInicio;
    FBloco0->DataFim = DataFim;
    if (GerarInventario) {
        FBloco0->DataInventario = DataInventario;
    }
    FBlocoC->Perffil = Empresa.Perfil;
    FBlocoC->GravarDadosECF = GravarDadosECF;
    FBlocoC->GravarDadosLMC = GravarDadosLMC;
    FBlocoC->DataInicio = DataInicio;
    FBlocoC->DataFim = DataFim;
    FBlocoC->OrigemCSTs = OrigemCSTs;
    FBlocoE->DataInicio = DataInicio;
    FBlocoE->DataFim = DataFim;
    FBlocoE->OrigemCSTs = OrigemCSTs;
    if (GerarInventario) {
        FBlocoH->DataFim = DataInventario;
    }
    FBlocoK->DataInicio = DataInicio;
    FBlocoK->DataFim = DataFim;
    // Block K's stock is read once, before block 0, which declares each of its items.
    FBlocoK->Estoque = UBlocoK::TBlocoK::LerEstoque(fConector, DataFim);
    FBloco0->ItensEstoque.clear();
    for (const UBlocoK::TSaldoK200 &s : FBlocoK->Estoque->Saldos) {
        FBloco0->ItensEstoque.append(s.IdProduto);
    }
    FBloco1->GravarDadosLMC = GravarDadosLMC;
    FBloco1->DataInicio = DataInicio;
    FBloco1->DataFim = DataFim;

    struct TPasso
    {
        const char *Nome;
        UBaseEFD::TBaseEFD *Bloco;
        std::function<void()> Antes;
    };
    const TPasso passos[] = {
        {"0", FBloco0.get(), {}},
        {"B", FBlocoB.get(), {}},
        {"C", FBlocoC.get(), [this] { FBlocoC->Declarados = &FBloco0->Declarados(); }},
        {"D", FBlocoD.get(), {}},
        {"E", FBlocoE.get(), [this] { FBlocoE->LstC190 = &FBlocoC->LstC190; }},
        {"G", FBlocoG.get(), {}},
        {"H", FBlocoH.get(), {}},
        {"K", FBlocoK.get(), [this] { FBlocoK->IDs = FBloco0->IDs(); }},
        {"1", FBloco1.get(), {}},
        {"9", FBloco9.get(), [this] { FBloco9->SetBlocos(fLinhas); }},
    };
    for (const TPasso &p : passos) {
        // Nothing of an earlier run carries over.
        p.Bloco->LimparErros();
        p.Bloco->SetProgresso(&progresso);
    }
    progresso.Iniciar(QStringLiteral("EFD - SPED"), QStringLiteral("Iniciando Exportação"), QStringLiteral("..."), 9);
    const UEFD_BufferOrdenacao buffer(fConector);
    for (const TPasso &p : passos) {
        progresso.Mostrar(QStringLiteral("Gerando Bloco ") + QLatin1String(p.Nome), QStringLiteral("..."));
        if (p.Antes) {
            p.Antes();
        }
        fLinhas += p.Bloco->GetStrings();
        progresso.Avancar();
    }
}

QString TEFD::Salvar(const QString &arquivo)
{
    fGeradoSemErros = true;
    fArquivoErros.clear();
    fLinhas.clear();
    QString resultado;
    UProgressoEFD::TProgressoJanela janela;
    UProgressoEFD::TProgressoEFD &progresso = fProgresso ? *fProgresso : janela;
    try {
        UEFD_FechaProgresso fecha(progresso);
        Gerar(progresso);
        QStringList erros;
        // Block B reports nothing.
        for (UBaseEFD::TBaseEFD *b : std::initializer_list<UBaseEFD::TBaseEFD *>{
                 FBloco0.get(), FBlocoC.get(), FBlocoD.get(), FBlocoE.get(), FBlocoG.get(), FBlocoH.get(),
                 FBlocoK.get(), FBloco1.get(), FBloco9.get()}) {
            erros += b->GetErros();
        }
        if (erros.isEmpty()) {
            progresso.Mostrar(QStringLiteral("Exportação concluída com Sucesso!"), QStringLiteral(" "));
            Gravar(arquivo, fLinhas);
            resultado = arquivo;
        } else {
            progresso.Mostrar(QStringLiteral("Erro ao Exportar Aquivo SPED!"), QStringLiteral(" "));
            const QString nomeErros = NomeArquivoErros(arquivo);
            Gravar(nomeErros, erros);
            fGeradoSemErros = false;
            fArquivoErros = nomeErros;
        }
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("TEFD.Salvar\r") + e.message());
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TEFD.Salvar\r") + QString::fromUtf8(e.what()));
    }
    return resultado;
}

} // namespace UEFD

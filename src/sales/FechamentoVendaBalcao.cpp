#include "sales/FechamentoVendaBalcao.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/UReservaChaves.h"
#include "core/UValidadores.h"
#include "core/ufrmStatus.h"
#include "devices/Dto.SAT.h"
#include "devices/USatFactory.h"
#include "devices/UTEF.h"
#include "fiscal/ContingenciaNFCe.h"
#include "fiscal/uBloMovimentacao.h"
#include "fiscal/uDtoMovimentacao.h"
#include "fiscal/uDtoVenda.h"
#include "registries/uDtoPessoa.h"
#include "sales/EmissaoNFCe.h"
#include "sales/PrerequisitosNFCe.h"
#include "sales/URecibosVenda.h"
#include "sales/uBloVenda.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <mysql.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <thread>
#include <vector>

namespace {

const Currency FechamentoVendaBalcao_Limite = Currency(10000);

// A store that meets another workstation's locks is tried this many times in all, with a
// random pause between the tries.
constexpr int FechamentoVendaBalcao_Tentativas = 5;
constexpr int FechamentoVendaBalcao_PausaMinimaMs = 20;
constexpr int FechamentoVendaBalcao_PausaMaximaMs = 200;

// The settings every close reads (the window's register state, the close dialog's defaults, the
// NFC-e checks and the emitter's certificate, the store, the finish, the loyalty points, the
// series' servers and the printing step), kept for each connection on this thread. A close
// answers them from memory only while the stamp of their rows, read in the close's first
// exchange, is the one they were read under; otherwise it reads them again in that exchange. A
// setting saved on any workstation is so the setting of the next close.
TCfgGuardada &FechamentoVendaBalcao_Configuracoes(const TConexao &conexao)
{
    static thread_local std::vector<std::pair<const TConexao *, std::unique_ptr<TCfgGuardada>>> guardadas;
    auto it = std::find_if(guardadas.begin(), guardadas.end(), [&](const auto &g) { return g.first == &conexao; });
    if (it == guardadas.end()) {
        it = guardadas.insert(
            guardadas.end(),
            {&conexao,
             std::make_unique<TCfgGuardada>(std::initializer_list<TCfgChave>{
                 Cfg::NFCe_ativado, Cfg::NFe_EmissorNFe, Cfg::NFe_TipoCertificado, Cfg::NFe_CaminhoCertificado,
                 Cfg::NFe_numeroSerieCertificado, Cfg::NFCe_natOp, Cfg::NFCe_cfop, Cfg::InfoGeral_infCplNFe,
                 Cfg::InfoGeral_codContasCaixaVenda, Cfg::InfoGeral_codContasCaixaTaxaCartao,
                 Cfg::InfoGeral_TipoComissao, Cfg::vendas_habilitarPromissoria, Cfg::CartaoFidelidade_Ativado,
                 Cfg::CartaoFidelidade_PontosPorValorPago, Cfg::MYSQL_QTDESERV, Cfg::MYSQL_IDSERV,
                 Cfg::InfoGeral_ControleDoCaixa, Cfg::vendas_clienteVendaBalcaoPadrao, Cfg::SAT_DeliveryVFPe})});
    }
    return *it->second;
}

QString FechamentoVendaBalcao_Pendente()
{
    return QStringLiteral("Vá em Estoque >> Saída no Estoque, para emitir o NFCe pendente.");
}

QString FechamentoVendaBalcao_NaoEnviada()
{
    return QStringLiteral(
        "Não foi possível conectar à SEFAZ e a NFC-e não foi enviada: a venda ficou pendente e a nota "
        "pode ser emitida em Estoque >> Saída no Estoque quando a conexão voltar.");
}

QString FechamentoVendaBalcao_OferecerContingencia()
{
    return QStringLiteral(
        "Não foi possível conectar à SEFAZ e a NFC-e não foi enviada.\rDeseja emitir a NFC-e em contingência "
        "off-line? O DANFE será impresso como emitido em contingência e a nota será transmitida à SEFAZ quando a "
        "conexão voltar, até o fim do primeiro dia útil seguinte.");
}

} // namespace

namespace FechamentoVendaBalcao {

QString SqlMarcaConfiguracoes(const TConexao &conexao)
{
    return FechamentoVendaBalcao_Configuracoes(conexao).SqlMarca();
}

std::unique_ptr<TConfigGuardada::TUso> UsarConfiguracoes(TConexao &conexao, const QByteArray &marca)
{
    try {
        return std::make_unique<TConfigGuardada::TUso>(FechamentoVendaBalcao_Configuracoes(conexao), conexao, marca);
    } catch (const Exception &) {
        return nullptr;
    }
}

TTipoEmissaoDocumento TipoConfigurado(bool satLigado, bool nfceLigado)
{
    TTipoEmissaoDocumento tipo = TTipoEmissaoDocumento::dNaoFiscal;
    if (satLigado) {
        tipo = TTipoEmissaoDocumento::CFe;
    }
    if (nfceLigado) {
        tipo = TTipoEmissaoDocumento::NFCe;
    }
    return tipo;
}

QString LimiteFiscal(Currency total, int idCliente, bool satLigado, bool nfceLigado)
{
    if (nfceLigado && total > FechamentoVendaBalcao_Limite && idCliente == 0) {
        return QStringLiteral("Segundo a Nota Técnica  (NT 2013.005, pág 93)  disponibilizada\r"
                              "pela  Sefaz,  não é permitido que seja emitida uma NFC-e com o\r"
                              "valor superior a R$10.000,00 sem que seja informado o Endereço\r"
                              "do destinatário.");
    }
    if (satLigado && total >= FechamentoVendaBalcao_Limite) {
        return QStringLiteral("A Secretária  da Fazenda  definiu  que na  emissão de CFe, o\r"
                              "Valor Máximo  permitido  é de  R$ 10.000,00 (dez mil reais).\r"
                              "Nessa situação,  quando o  Valor da Venda for maior ou igual\r"
                              "a R$ 10.000,00, a emissão de CFe está vedada, porém, pode-se\r"
                              "substituir a  emissão de CFe  por  Nota Fiscal, 1 ou 1-A, ou\r"
                              "Nota Fiscal Eletrônica - NF-e, modelo 55.");
    }
    return QString();
}

TTipoEmissaoDocumento TipoParaImpressao(TTipoEmissaoDocumento tipo, bool imprimir, bool mfe)
{
    if ((tipo == TTipoEmissaoDocumento::NFCe || tipo == TTipoEmissaoDocumento::CFe) && !imprimir && !mfe) {
        return TTipoEmissaoDocumento::dNaoFiscal;
    }
    return tipo;
}

QString CpfCnpjDigitado(const QString &texto)
{
    QString r;
    for (const QChar c : texto.toUpper()) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) {
            r += c;
        }
    }
    return r;
}

TErroCliente AplicarCliente(TVendaDto &venda, const TClienteDigitado &c)
{
    TErroCliente erro;
    const QString nome = c.Nome.trimmed();
    QString documento;
    if (!nome.isEmpty() && !c.CpfCnpj.trimmed().isEmpty()) {
        documento = CpfCnpjDigitado(c.CpfCnpj);
        const bool valido =
            (documento.size() == 11 && IsValidCPF(documento)) || (documento.size() == 14 && IsValidCNPJ(documento));
        if (!valido) {
            erro.Campo = TCampoCliente::CpfCnpj;
            erro.Mensagem = QStringLiteral("CPF/CNPJ Inválido.");
            return erro;
        }
    }
    if (c.CidadeEscolhida) {
        if (c.Bairro.trimmed().size() < 2) {
            erro = {TCampoCliente::Bairro, QStringLiteral("Informe o bairro.")};
        } else if (c.Logradouro.trimmed().size() < 2) {
            erro = {TCampoCliente::Logradouro, QStringLiteral("Informe o logradouro.")};
        } else if (c.Numero.trimmed().isEmpty()) {
            erro = {TCampoCliente::Numero, QStringLiteral("Informe o número.")};
        }
        if (erro.Campo != TCampoCliente::Nenhum) {
            return erro;
        }
    }
    if (!venda.Cliente) {
        return erro;
    }
    TPessoaDto &p = *venda.Cliente;
    if (!nome.isEmpty()) {
        p.Razaosocial = nome;
    }
    if (!documento.isEmpty()) {
        p.Cpfcnpj = documento;
    }
    if (c.CidadeEscolhida) {
        p.Bairro = c.Bairro.trimmed();
        p.Logradouro = c.Logradouro.trimmed();
        p.Numero = c.Numero.trimmed();
    }
    return erro;
}

TReturnString CaminhoCFe(const QString &pastaXML, const QString &mes, const QString &chave)
{
    TReturnString r;
    r.Clear();
    // 44 digits, with the "CFe" the device puts before them in its coupon's Id.
    static const QRegularExpression chave44(QStringLiteral("^(CFe)?[0-9]{44}$"));
    static const QRegularExpression mes6(QStringLiteral("^[0-9]{6}$"));
    if (!chave44.match(chave).hasMatch()) {
        r.Mensage = QStringLiteral("Chave do CFe inválida.");
        return r;
    }
    if (!mes6.match(mes).hasMatch()) {
        r.Mensage = QStringLiteral("Mês de emissão do CFe inválido.");
        return r;
    }
    QString pasta = pastaXML;
    pasta.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir aut(QDir(pasta).filePath(QStringLiteral("CF-e/Aut")));
    r.Value = QDir(aut.filePath(mes)).filePath(chave + QStringLiteral("-cfe.xml"));
    r.HasError = false;
    return r;
}

bool MotivoValido(const QString &motivo)
{
    return motivo.trimmed().size() >= 15;
}

TCFeEmitido CFeEmitido(TConexao &conexao, qint64 idVenda)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral(
        "SELECT chaveCFe, numCFe, serieCFe, sessaoCFe, equipamentoCFe FROM vendas WHERE idVenda = :idVenda"));
    q.bindValue(QStringLiteral(":idVenda"), idVenda);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    TCFeEmitido r;
    if (q.next()) {
        r.Chave = q.value(0).toString();
        r.Numero = q.value(1).toInt();
        r.Serie = q.value(2).toLongLong();
        r.Sessao = q.value(3).toInt();
        r.Equipamento = q.value(4).toString();
    }
    return r;
}

qint64 VendaDoCFe(TConexao &conexao, const QString &chave, qint64 idVenda)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("SELECT idVenda FROM vendas WHERE chaveCFe = :chave AND idVenda <> :idVenda "
                             "ORDER BY idVenda LIMIT 1 FOR UPDATE"));
    q.bindValue(QStringLiteral(":chave"), chave);
    q.bindValue(QStringLiteral(":idVenda"), idVenda);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    return q.next() ? q.value(0).toLongLong() : 0;
}

void GravarSessaoCFe(TConexao &conexao, qint64 idVenda, int sessao, const QString &equipamento)
{
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral(
        "UPDATE vendas SET sessaoCFe = :sessao, equipamentoCFe = :equipamento WHERE idVenda = :idVenda"));
    q.bindValue(QStringLiteral(":sessao"), sessao > 0 ? QVariant(sessao) : QVariant());
    q.bindValue(QStringLiteral(":equipamento"), sessao > 0 ? QVariant(equipamento) : QVariant());
    q.bindValue(QStringLiteral(":idVenda"), idVenda);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    if (q.numRowsAffected() < 1) {
        throw Exception(QStringLiteral("Venda %1 não encontrada.").arg(idVenda));
    }
}

void GravarCFeEmitido(TConexao &conexao, qint64 idVenda, const TCFeEmitido &cfe)
{
    // One sale per coupon.
    if (const qint64 outra = VendaDoCFe(conexao, cfe.Chave, idVenda)) {
        throw Exception(QStringLiteral("O CFe %1 já pertence à venda %2.").arg(cfe.Chave).arg(outra));
    }
    QSqlQuery q(conexao.Db());
    q.prepare(QStringLiteral("UPDATE vendas SET chaveCFe = :chave, numCFe = :numero, serieCFe = :serie "
                             "WHERE idVenda = :idVenda"));
    q.bindValue(QStringLiteral(":chave"), cfe.Chave);
    q.bindValue(QStringLiteral(":numero"), cfe.Numero);
    q.bindValue(QStringLiteral(":serie"), cfe.Serie);
    q.bindValue(QStringLiteral(":idVenda"), idVenda);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    if (q.numRowsAffected() < 1) {
        throw Exception(QStringLiteral("Venda %1 não encontrada.").arg(idVenda));
    }
}

TEmissaoVendaBalcao::TEmissaoVendaBalcao(TVenda &venda, TConexao &conexao) : fVenda(venda), fConexao(conexao) {}

namespace {

// The close as a chain of units of work: one opens when Emitir begins, each commit point ends
// it and opens the next, and what the last one holds is kept when Emitir returns.
class FechamentoVendaBalcao_Escopo
{
public:
    FechamentoVendaBalcao_Escopo(std::unique_ptr<TUnidadeTrabalho> &unidade, TConexao &conexao) : m_unidade(unidade)
    {
        // The unit first: on a session with no transaction open it needs no savepoint, where
        // the settings' read would have opened one.
        m_unidade = std::make_unique<TUnidadeTrabalho>(conexao);
        m_configuracoes = FechamentoVendaBalcao::UsarConfiguracoes(conexao);
    }
    ~FechamentoVendaBalcao_Escopo()
    {
        try {
            if (m_unidade) {
                m_unidade->Confirmar();
            }
        } catch (const Exception &) {
        }
        m_unidade.reset();
    }
    FechamentoVendaBalcao_Escopo(const FechamentoVendaBalcao_Escopo &) = delete;
    FechamentoVendaBalcao_Escopo &operator=(const FechamentoVendaBalcao_Escopo &) = delete;

private:
    // The close's settings for the whole close (none when the window's use is already alive, or
    // when they could not be read: each setting is then read on its own).
    std::unique_ptr<TConfigGuardada::TUso> m_configuracoes;
    std::unique_ptr<TUnidadeTrabalho> &m_unidade;
};

} // namespace

void TEmissaoVendaBalcao::commit()
{
    // Committed when no other window has work pending; the next step gets a unit of its own.
    if (std::unique_ptr<TUnidadeTrabalho> u = std::move(fUnidade)) {
        u->Confirmar();
    } else {
        TUnidadeTrabalho(fConexao).Confirmar();
    }
    fUnidade = std::make_unique<TUnidadeTrabalho>(fConexao);
}

void TEmissaoVendaBalcao::rollback()
{
    // Back to the last commit point of this close, and no further.
    try {
        if (std::unique_ptr<TUnidadeTrabalho> u = std::move(fUnidade)) {
            u->Desfazer();
        }
        fUnidade = std::make_unique<TUnidadeTrabalho>(fConexao);
    } catch (const Exception &) {
    }
}

QString TEmissaoVendaBalcao::tentarGravacao(const std::function<TReturnBoolean()> &gravar)
{
    const TVenda::TChavesGravacao chaves = fVenda.ChavesGravacao();
    for (int tentativa = 1;; ++tentativa) {
        const qint64 conflitos = ConflitosDeBloqueio();
        QString erro;
        try {
            const TReturnBoolean r = gravar();
            if (!r.HasError) {
                return QString();
            }
            erro = r.Mensage;
        } catch (const Exception &e) {
            erro = e.message();
        }
        rollback();
        fVenda.RestaurarChaves(chaves);
        if (ConflitosDeBloqueio() == conflitos) {
            return erro;
        }
        // Another workstation held what this one needed (a deadlock or a lock wait that timed
        // out): the whole store runs again after a short pause of its own length, so that two
        // registers that met do not meet again at once.
        if (tentativa >= FechamentoVendaBalcao_Tentativas) {
            return QStringLiteral("Outro caixa está gravando uma venda com os mesmos produtos e esta não pôde ser "
                                  "gravada agora.\rNada foi gravado: feche a venda novamente.");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(
            FechamentoVendaBalcao_PausaMinimaMs, FechamentoVendaBalcao_PausaMaximaMs)));
    }
}

TFimEmissao TEmissaoVendaBalcao::Gravar(TTipoEmissaoDocumento tipo, bool tefPendente)
{
    const FechamentoVendaBalcao_Escopo escopo(fUnidade, fConexao);
    TEmissorNFe *emissor = nullptr;
    return gravar(tipo, emissor, tefPendente, false);
}

TFimEmissao TEmissaoVendaBalcao::gravar(TTipoEmissaoDocumento &tipo, TEmissorNFe *&emissor, bool tefPendente,
                                        bool comEmissor)
{
    // The NFC-e's products with their tax columns and the nature of operation, read once for
    // the checks below and the movement the store builds.
    std::optional<uBloMovimentacao::TProdutosDaNota> lidos;
    if (tipo == TTipoEmissaoDocumento::NFCe) {
        // Everything a first NFC-e still lacks, in one message, before the emitter stops at the
        // first of them. A stored sale that holds its CF-e is finished with it, and a partial
        // payment with a non-fiscal coupon: neither needs them.
        try {
            QList<qint64> produtos;
            for (const uDtoItensVenda::TItemVendaDto *i : fVenda.GetDados()->Itens) {
                if (i->Cancelado != QLatin1String("S") && i->Tipo != QLatin1String("S") &&
                    !produtos.contains(i->IdProduto)) {
                    produtos << i->IdProduto;
                }
            }
            lidos.emplace(fConexao, produtos, CfgInt(fConexao, Cfg::NFCe_natOp));
            const QString falta =
                PrerequisitosNFCe::Mensagem(PrerequisitosNFCe::Pendencias(fConexao, Empresa, produtos));
            if (!falta.isEmpty() && !fVenda.PagamentoParcial) {
                const qint64 idVenda = fVenda.GetDados()->IdVenda;
                const bool comCFe = idVenda != 0 && !CFeEmitido(fConexao, idVenda).Chave.isEmpty();
                if (!comCFe) {
                    ShowMessageBox(falta, Titulo, MsgFlags::Error);
                    return TFimEmissao::Parada;
                }
            }
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), Titulo, MsgFlags::Error);
            return TFimEmissao::Parada;
        }
        try {
            emissor = !comEmissor ? nullptr : ObterEmissor ? ObterEmissor() : nullptr;
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), Titulo, MsgFlags::Error);
            return TFimEmissao::Parada;
        }
        if (!emissor && comEmissor) {
            ShowMessageBox(QStringLiteral("O emissor de NFC-e não está configurado."), Titulo, MsgFlags::Error);
            return TFimEmissao::Parada;
        }
    }
    // This workstation's SAT or MF-e: a sale whose CF-e went to another device that has not
    // answered is neither stored nor finished here.
    const QString equipamento = Sat ? Sat->IdentificacaoEquipamento() : QString();
    if (TVendaBlo *blo = fVenda.GetVendaBlo()) {
        blo->EquipamentoCFe = equipamento;
    }
    // A stored sale that holds an issued CF-e is finished with it, whatever this workstation emits;
    // one sent to this workstation's device without an answer asks the device first.
    if (tipo != TTipoEmissaoDocumento::CFe && fVenda.GetDados()->IdVenda != 0) {
        try {
            const TCFeEmitido emitido = CFeEmitido(fConexao, fVenda.GetDados()->IdVenda);
            if (!emitido.Chave.isEmpty() ||
                (emitido.Sessao > 0 && !equipamento.isEmpty() && emitido.Equipamento == equipamento)) {
                tipo = TTipoEmissaoDocumento::CFe;
                emissor = nullptr;
            }
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), Titulo, MsgFlags::Error);
            return TFimEmissao::Parada;
        }
    }
    fVenda.GerarOBS();
    // The keys of the rows the store writes (a new sale and its items, its movement and the
    // movement's items, its first receivable and cash-book row) in one exchange, with the payment
    // types' stamp that spares the launch its read of them; should that fail,
    // each is taken on its own as before. A count that comes out otherwise takes its own keys.
    std::optional<TReservaChaves> chaves;
    try {
        const TVendaDto *dados = fVenda.GetDados();
        int itensVenda = 0;
        int itensMovimento = 0;
        for (const uDtoItensVenda::TItemVendaDto *i : dados->Itens) {
            ++itensVenda;
            itensMovimento += i->Cancelado != QLatin1String("S") && i->Tipo != QLatin1String("S") ? 1 : 0;
        }
        QList<TReservaChaves::TPedido> pedidos;
        if (dados->IdVenda == 0) {
            pedidos << TReservaChaves::TPedido{QStringLiteral("vendas"), 1}
                    << TReservaChaves::TPedido{QStringLiteral("itens_vendas"), itensVenda};
        }
        pedidos << TReservaChaves::TPedido{QStringLiteral("movimentacao"), 1}
                << TReservaChaves::TPedido{QStringLiteral("itens"), itensMovimento}
                << TReservaChaves::TPedido{QStringLiteral("contas"), 1}
                << TReservaChaves::TPedido{QStringLiteral("livro_caixa"), 1};
        chaves.emplace(fConexao, pedidos, true);
    } catch (const Exception &) {
    }
    // What a failed store or finish wrote goes at once, before any later commit.
    const QString erro = tentarGravacao([this, tipo, tefPendente] {
        const TReturnBoolean r = fVenda.PreFinalizar(tipo);
        if (!r.HasError) {
            anotarVendaTEF(tefPendente);
        }
        return r;
    });
    chaves.reset();
    if (!erro.isEmpty()) {
        ShowMessageBox(erro, Titulo, MsgFlags::Error);
        return TFimEmissao::Parada;
    }
    if (fVenda.PagamentoParcial) {
        tipo = TTipoEmissaoDocumento::dNaoFiscal;
    }
    commit();
    return TFimEmissao::Concluida;
}

TFimEmissao TEmissaoVendaBalcao::Emitir(TTipoEmissaoDocumento tipo, bool imprimir, bool tefPendente)
{
    const FechamentoVendaBalcao_Escopo escopo(fUnidade, fConexao);
    TEmissorNFe *emissor = nullptr;
    const TFimEmissao gravada = gravar(tipo, emissor, tefPendente, true);
    if (gravada != TFimEmissao::Concluida) {
        return gravada;
    }
    switch (tipo) {
    case TTipoEmissaoDocumento::NFCe:
        if (FinalizarRap) {
            FinalizarRap();
        }
        commit();
        return emitirNFCe(*emissor, imprimir, tefPendente);
    case TTipoEmissaoDocumento::CFe: {
        const TFimEmissao fim = emitirCFe();
        if (fim != TFimEmissao::Concluida) {
            return fim;
        }
        break;
    }
    default:
        // Without the hook nothing ran since the commit above: no second commit point.
        if (FinalizarRap) {
            FinalizarRap();
            commit();
        }
        break;
    }
    imprimirVenda(tipo, imprimir, emissor, tefPendente);
    return TFimEmissao::Concluida;
}

TFimEmissao TEmissaoVendaBalcao::emitirNFCe(TEmissorNFe &emissor, bool imprimir, bool tefPendente)
{
    // The note issued in the off-line contingency, printed as such, the stock moved: the
    // authority gets it later (Estoque >> Saída no Estoque, or the next authorised sale).
    const auto contingencia = [&]() -> std::optional<TFimEmissao> {
        uBloMovimentacao::TMovimentacaoBlo *mov = fVenda.GetMovimentancaoBlo();
        EmissaoNFCe::TContingencia c;
        try {
            c = EmissaoNFCe::EmitirContingencia(
                emissor, fConexao, fVenda.GetIdMovimentacao(), [&] { mov->Finalizar(fVenda.GetIdMovimentacao()); },
                [this] { commit(); });
        } catch (const Exception &e) {
            rollback();
            c.Mensagem = e.message();
        }
        if (!c.Ok) {
            ShowMessageBox(QStringLiteral("A NFC-e não pôde ser emitida em contingência.\r") + c.Mensagem +
                               QStringLiteral("\r") + FechamentoVendaBalcao_Pendente(),
                           Titulo, MsgFlags::Error);
            return std::nullopt;
        }
        // The DANFE NFC-e of a contingency note is always printed: it goes with the goods.
        imprimirVenda(TTipoEmissaoDocumento::NFCe, true, &emissor, tefPendente);
        return TFimEmissao::Concluida;
    };
    if (EmissaoNFCe::EmContingencia(fConexao) && EmissaoNFCe::ContingenciaPropria(fConexao)) {
        // The shop declared the contingency in the settings: nothing is tried first.
        if (const std::optional<TFimEmissao> fim = contingencia()) {
            return *fim;
        }
        ConfirmarTransacoesTEF(tefPendente);
        commit();
        NovaVenda();
        return TFimEmissao::Pendente;
    }
    const EmissaoNFCe::TResultado r =
        EmissaoNFCe::Enviar(emissor, fConexao, fVenda.GetIdMovimentacao(), [this] { commit(); });
    switch (r.Envio) {
    case EmissaoNFCe::TEnvio::NaoGerada:
        imprimirVenda(TTipoEmissaoDocumento::NFCe, imprimir, &emissor, tefPendente);
        return TFimEmissao::Concluida;
    case EmissaoNFCe::TEnvio::Rejeitada:
        return falhaEmissao(r.Mensagem, tefPendente, r.Enviada);
    case EmissaoNFCe::TEnvio::Denegada:
        // The number is spent at the authority: the movement keeps it (and its key) as denied,
        // so no retry ever builds that note again.
        try {
            EmissaoNFCe::GravarDenegada(fConexao, fVenda.GetIdMovimentacao(), r.Mensagem);
            commit();
        } catch (const Exception &e) {
            rollback();
            ShowMessageBox(e.message(), Titulo, MsgFlags::Error);
        }
        return falhaEmissao(QStringLiteral("A SEFAZ denegou o uso da NFC-e.\r") + r.Mensagem, tefPendente, true);
    case EmissaoNFCe::TEnvio::NaoEnviada:
        // The authority was out of reach and nothing left: the note may be issued in the off-line
        // contingency with the same number. Refused, the sale stays stored with its note to send,
        // found where every pending note is, and sent there without a query first.
        if (EmissaoNFCe::ContingenciaPropria(fConexao) &&
            ShowMessageBox(FechamentoVendaBalcao_OferecerContingencia(), Titulo, MsgFlags::Question) ==
                MsgResult::Yes) {
            if (const std::optional<TFimEmissao> fim = contingencia()) {
                return *fim;
            }
            ConfirmarTransacoesTEF(tefPendente);
            commit();
            NovaVenda();
            return TFimEmissao::Pendente;
        }
        ShowMessageBox(FechamentoVendaBalcao_NaoEnviada(), Titulo, MsgFlags::Warning);
        ConfirmarTransacoesTEF(tefPendente);
        commit();
        NovaVenda();
        return TFimEmissao::Pendente;
    case EmissaoNFCe::TEnvio::Pendente:
        // Not known to be refused: the note waits for the stock-exit screen, never cancelled here.
        ShowMessageBox(QStringLiteral("Ocorreu um erro ao emitir NFCe\r") + r.Mensagem + QStringLiteral("\r") +
                           FechamentoVendaBalcao_Pendente(),
                       Titulo, MsgFlags::Information);
        ConfirmarTransacoesTEF(tefPendente);
        commit();
        NovaVenda();
        return TFimEmissao::Pendente;
    case EmissaoNFCe::TEnvio::Autorizada:
        break;
    }
    try {
        uBloMovimentacao::TMovimentacaoBlo *mov = fVenda.GetMovimentancaoBlo();
        EmissaoNFCe::Efetivar(
            emissor, fConexao, r.Chave, [&] { mov->Finalizar(fVenda.GetIdMovimentacao()); }, [this] { commit(); });
        EmissaoNFCe::Arquivar(emissor, mov->Registro() ? mov->Registro()->Emial : QString());
    } catch (const Exception &e) {
        // The note is authorised: the movement is put into effect from the stock-exit screen.
        rollback();
        ShowMessageBox(QStringLiteral("A NFC-e foi autorizada, mas a movimentação não pôde ser efetivada.\r") +
                           e.message() + QStringLiteral("\r") + FechamentoVendaBalcao_Pendente(),
                       Titulo, MsgFlags::Error);
    }
    imprimirVenda(TTipoEmissaoDocumento::NFCe, imprimir, &emissor, tefPendente);
    // The authority answers again: the notes issued in contingency go now, their period warned of.
    if (EmissaoNFCe::ContingenciaPropria(fConexao)) {
        const ContingenciaNFCe::TTransmissao t = ContingenciaNFCe::Transmitir(emissor, fConexao, [this] { commit(); });
        if (!t.Avisos.isEmpty()) {
            ShowMessageBox(t.Avisos.join(QStringLiteral("\r")), Titulo, MsgFlags::Warning);
        }
    }
    return TFimEmissao::Concluida;
}

TFimEmissao TEmissaoVendaBalcao::falhaEmissao(const QString &mensagem, bool tefPendente, bool enviada)
{
    const QString erro = QStringLiteral("Ocorreu um erro ao emitir NFCe\r") + mensagem;
    if (!tefPendente && ShowMessageBox(erro + QStringLiteral("\rDeseja cancelar a operação?"), Titulo,
                                       MsgFlags::Question) == MsgResult::Yes) {
        try {
            fVenda.CancelarVenda(!enviada);
            commit();
        } catch (const Exception &e) {
            rollback();
            ShowMessageBox(e.message(), Titulo, MsgFlags::Error);
        }
        NovaVenda();
        return TFimEmissao::Cancelada;
    }
    ShowMessageBox(tefPendente ? erro + QStringLiteral("\r") + FechamentoVendaBalcao_Pendente()
                               : FechamentoVendaBalcao_Pendente(),
                   Titulo, MsgFlags::Information);
    ConfirmarTransacoesTEF(tefPendente);
    commit();
    NovaVenda();
    return TFimEmissao::Pendente;
}

TFimEmissao TEmissaoVendaBalcao::emitirCFe()
{
    ShowStatus(EquipamentoSAT == 2 ? QStringLiteral("Status do componente Integrador")
                                   : QStringLiteral("Status do componente SAT/MFe"),
               QStringLiteral("Emitindo CF-e..."));
    TSATDto *sat = fVenda.GetSAT();
    const qint64 idVenda = fVenda.GetDados()->IdVenda;
    const QString equipamento = Sat ? Sat->IdentificacaoEquipamento() : QString();
    TCFeEmitido emitido;
    try {
        emitido = CFeEmitido(fConexao, idVenda);
    } catch (const Exception &e) {
        HideStatus();
        ShowMessageBox(QStringLiteral("Erro ao Emitir CFe\r") + e.message(), Titulo, MsgFlags::Error);
        return TFimEmissao::Parada;
    }
    if (!emitido.Chave.isEmpty()) {
        // Issued before for this sale: finished with its coupon, never issued twice.
        sat->Chave = emitido.Chave;
        sat->NumCFe = emitido.Numero;
        sat->NumSerie = emitido.Serie;
    } else {
        if (!Sat) {
            HideStatus();
            ShowMessageBox(QStringLiteral("Erro ao Emitir CFe\rO SAT não está disponível."), Titulo, MsgFlags::Error);
            return TFimEmissao::Parada;
        }
        bool enviado = false;
        try {
            // Sent before without an answer (or refused): the SAT is asked by that session first,
            // and a coupon it issued finishes the sale; it is sent again only when the session
            // certainly issued none.
            if (emitido.Sessao > 0 && !emitido.Equipamento.isEmpty() && emitido.Equipamento != equipamento) {
                HideStatus();
                ShowMessageBox(QStringLiteral("Erro ao Emitir CFe\rO CF-e desta venda foi enviado ao SAT/MFe %1 "
                                              "(sessão %2), que ainda não informou o resultado.\rFinalize a "
                                              "venda no caixa desse equipamento.")
                                   .arg(emitido.Equipamento)
                                   .arg(emitido.Sessao),
                               Titulo, MsgFlags::Error);
                return TFimEmissao::Parada;
            }
            if (emitido.Sessao > 0) {
                const int codigo = Sat->ConsultarVendaDaSessao(emitido.Sessao, sat);
                if (codigo == 6000 && !sat->Chave.isEmpty()) {
                    enviado = true;
                    // The coupon of this sale's session: never one that another sale holds.
                    if (const qint64 outra = VendaDoCFe(fConexao, sat->Chave, idVenda)) {
                        HideStatus();
                        ShowMessageBox(QStringLiteral("Erro ao Emitir CFe\rO SAT/MFe informou o CFe %1 para a sessão "
                                                      "%2, mas esse cupom pertence à venda %3.")
                                           .arg(sat->Chave)
                                           .arg(emitido.Sessao)
                                           .arg(outra),
                                       Titulo, MsgFlags::Error);
                        rollback();
                        return TFimEmissao::Parada;
                    }
                } else if (!TSat::SessaoSemCupom(codigo)) {
                    HideStatus();
                    ShowMessageBox(QStringLiteral("Erro ao Emitir CFe\rO SAT/MFe não informou o resultado da "
                                                  "sessão %1, em que a venda foi enviada antes; tente novamente "
                                                  "para não emitir o cupom duas vezes.")
                                       .arg(emitido.Sessao),
                                   Titulo, MsgFlags::Error);
                    return TFimEmissao::Parada;
                }
            }
            if (!enviado) {
                // The session, from the one sequence of every register, is stored with the sale
                // and its device before the sale leaves, and only while the sale is still open and
                // unwritten since this close stored it (its row locked to that commit).
                try {
                    const QString travada = fVenda.GetVendaBlo()->TravarParaFinalizar();
                    if (!travada.isEmpty()) {
                        rollback();
                        HideStatus();
                        ShowMessageBox(travada, Titulo, MsgFlags::Error);
                        return TFimEmissao::Parada;
                    }
                    sat->NumeroSessao = NovaSessaoCFe(fConexao, equipamento);
                    GravarSessaoCFe(fConexao, idVenda, sat->NumeroSessao, equipamento);
                    commit();
                } catch (const Exception &) {
                    rollback();
                    throw;
                }
                enviado = Sat->EnviarVenda(sat);
            }
        } catch (const Exception &e) {
            HideStatus();
            ShowMessageBox(QStringLiteral("Erro ao Emitir CFe\r") + e.message(), Titulo, MsgFlags::Error);
            return TFimEmissao::Parada;
        }
        if (!enviado) {
            const std::unique_ptr<TResposta> r = Sat->GetResposta();
            // Refused by the device: it holds no coupon of this sale, which any register may
            // close again. Without an answer the sale stays bound to this device.
            if (r && TSat::SessaoSemCupom(r->CodigoDeRetorno())) {
                try {
                    GravarSessaoCFe(fConexao, idVenda, 0, QString());
                    commit();
                } catch (const Exception &) {
                    rollback();
                }
            }
            HideStatus();
            ShowMessageBox(QStringLiteral("Erro ao Emitir CFe\r") +
                               (r ? QString::number(r->CodigoDeRetorno()) + QStringLiteral(" - ") + r->MensagemRetorno()
                                  : QString()),
                           Titulo, MsgFlags::Error);
            return TFimEmissao::Parada;
        }
        if (sat->NumCFe == 0 || sat->Chave.isEmpty()) {
            HideStatus();
            ShowMessageBox(QStringLiteral("Erro ao Emitir CFe\rDados do CFe inválido."), Titulo, MsgFlags::Error);
            return TFimEmissao::Parada;
        }
        // The coupon exists from now on: it is committed with the sale before anything can fail,
        // so a failed finish, a crash or another workstation finishes the sale with it.
        emitido = TCFeEmitido{sat->Chave, sat->NumCFe, sat->NumSerie, sat->NumeroSessao, equipamento};
        try {
            GravarCFeEmitido(fConexao, idVenda, emitido);
            commit();
        } catch (const Exception &e) {
            rollback();
            HideStatus();
            ShowMessageBox(
                QStringLiteral("O CFe %1 foi emitido, mas não pôde ser gravado na venda.\r").arg(emitido.Chave) +
                    e.message(),
                Titulo, MsgFlags::Error);
            return TFimEmissao::Parada;
        }
    }
    const QString erro = tentarGravacao([this] { return fVenda.Finalizar(TTipoEmissaoDocumento::CFe); });
    if (!erro.isEmpty()) {
        HideStatus();
        ShowMessageBox(erro, Titulo, MsgFlags::Error);
        return TFimEmissao::Parada;
    }
    if (FinalizarRap) {
        FinalizarRap();
    }
    commit();
    HideStatus();
    if (!sat->Aviso.isEmpty()) {
        ShowMessageBox(sat->Aviso, Titulo, MsgFlags::Warning);
    }
    return TFimEmissao::Concluida;
}

void TEmissaoVendaBalcao::imprimirVenda(TTipoEmissaoDocumento tipo, bool imprimir, TEmissorNFe *emissor,
                                        bool tefPendente)
{
    // The sale is committed: its card payments are confirmed before anything is printed, so a
    // failing printer can never leave a paid sale with its payment undone.
    confirmarTEF(tefPendente);
    if (imprimir) {
        ShowStatus(QStringLiteral("Status do componente Impressora"), QStringLiteral("Imprimindo Venda..."));
        switch (tipo) {
        case TTipoEmissaoDocumento::NFCe:
            if (emissor) {
                EmissaoNFCe::Imprimir(*emissor);
            }
            break;
        case TTipoEmissaoDocumento::CFe:
            if (Sat) {
                Sat->ImprimirCFe(QString());
            }
            break;
        default:
            if (ImprimirRecibo) {
                ImprimirRecibo();
            } else {
                TRecibosVenda(fVenda, Tef).Imprimir();
            }
            break;
        }
    }
    ConfirmarTransacoesTEF(tefPendente);
    if (CfgBool(fConexao, Cfg::vendas_habilitarPromissoria)) {
        if (ImprimirPromissoria) {
            ImprimirPromissoria();
        } else {
            TRecibosVenda(fVenda, Tef).ImprimirPromissoria();
        }
    }
    HideStatus();
}

void TEmissaoVendaBalcao::anotarVendaTEF(bool tefPendente)
{
    const qint64 idVenda = fVenda.GetDados() ? fVenda.GetDados()->IdVenda : 0;
    if (!tefPendente || !Tef || idVenda <= 0) {
        return;
    }
    // Written before the sale's commit: should the workstation stop before the cards are
    // confirmed, the next start confirms them exactly when this sale was committed with them.
    TListaTransacoesEfetuadas &lista = Tef->GetTransacoesEfetuadas();
    for (int i = 0; i < lista.Count(); ++i) {
        if (!lista.Items(i).ImpressoCCD()) {
            lista.Items(i).SetIdVenda(idVenda);
        }
    }
    lista.GravarArquivo();
}

void TEmissaoVendaBalcao::confirmarTEF(bool tefPendente)
{
    if (!tefPendente || !Tef || fTefConfirmado) {
        return;
    }
    fTefConfirmado = true;
    TListaTransacoesEfetuadas &lista = Tef->GetTransacoesEfetuadas();
    for (int i = 0; i < lista.Count(); ++i) {
        TTransacaoEfetuada &t = lista.Items(i);
        Tef->Confirmacao(t.Tipo(), t.NumeroControle());
        t.SetImpressoCCD(true);
        lista.GravarArquivo();
    }
}

void TEmissaoVendaBalcao::ConfirmarTransacoesTEF(bool tefPendente)
{
    if (!tefPendente || !Tef) {
        return;
    }
    confirmarTEF(tefPendente);
    TListaTransacoesEfetuadas &lista = Tef->GetTransacoesEfetuadas();
    TRecibosVenda recibos(fVenda, Tef);
    // Each receipt once; one that fails is tried again alone, until it prints or is given up.
    for (int i = 0; i < lista.Count(); ++i) {
        for (;;) {
            ShowStatus(QStringLiteral("Status do componente Impressora"), QStringLiteral("Imprimindo TEF..."));
            const TReturnBoolean r = recibos.ImprimirTEF(lista.Items(i).NumeroControle());
            HideStatus();
            if (!r.HasError || r.Value) {
                break;
            }
        }
    }
    if (!lista.IsEmpty()) {
        Tef->FinalizaTransacao();
    }
    HideStatus();
}

} // namespace FechamentoVendaBalcao

#include "registries/ui/UfrmAjustePorNCM.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QWidget *UfrmAjustePorNCM_Pagina(QTabWidget *pc, const char *nome, const QString &titulo, QWidget *&conteudo)
{
    auto *rolagem = new QScrollArea(pc);
    rolagem->setObjectName(QString::fromLatin1(nome));
    rolagem->setWidgetResizable(true);
    conteudo = new QWidget;
    rolagem->setWidget(conteudo);
    pc->addTab(rolagem, titulo);
    return rolagem;
}

} // namespace

TfrmAjustePorNCM::TfrmAjustePorNCM(QWidget *owner, TConexao &conexao) : QDialog(owner), m_conexao(conexao)
{
    setObjectName(QStringLiteral("frmAjustePorNCM"));
    setWindowTitle(QStringLiteral("Ajuste por Posição do NCM"));
    resize(620, 560);
    auto *v = new QVBoxLayout(this);
    auto *topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Posição do NCM"), this));
    edtPosicao = new TEditEx(this);
    edtPosicao->setObjectName(QStringLiteral("edtPosicao"));
    edtPosicao->setMaxLength(8);
    edtPosicao->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,8}")), edtPosicao));
    topo->addWidget(edtPosicao);
    topo->addStretch(1);
    v->addLayout(topo);

    pcImpostos = new QTabWidget(this);
    pcImpostos->setObjectName(QStringLiteral("pcImpostos"));
    QWidget *entrada = nullptr;
    QWidget *saida = nullptr;
    UfrmAjustePorNCM_Pagina(pcImpostos, "tsImpEntrada", QStringLiteral("Impostos de entrada"), entrada);
    UfrmAjustePorNCM_Pagina(pcImpostos, "tsImpSaida", QStringLiteral("Impostos de saída"), saida);
    m_entrada = std::make_unique<TPaginaAjuste>(entrada);
    m_saida = std::make_unique<TPaginaAjuste>(saida);
    const auto buscar = [this](const TLinhaAjuste &l) { Buscar(l); };
    for (const TLinhaAjuste &l : LinhasImpostosAjuste(true, false)) {
        m_entrada->Adicionar(l, [this](const TLinhaAjuste &x) { Aplicar(*m_entrada, x); }, buscar);
    }
    for (const TLinhaAjuste &l : LinhasImpostosAjuste(false, false)) {
        m_saida->Adicionar(l, [this](const TLinhaAjuste &x) { Aplicar(*m_saida, x); }, buscar);
    }
    // The Simples Nacional rate has no use in the normal regime.
    const bool sn = Empresa.CRT != 3;
    m_saida->Controle(QStringLiteral("edtPSN"))->setEnabled(sn);
    m_saida->Aplicar(QStringLiteral("pSN"))->setEnabled(sn);
    v->addWidget(pcImpostos, 1);

    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    v->addWidget(btnSair, 0, Qt::AlignRight);
    connect(btnSair, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmAjustePorNCM::~TfrmAjustePorNCM() = default;

void TfrmAjustePorNCM::Aplicar(const TPaginaAjuste &pagina, const TLinhaAjuste &linha)
{
    try {
        const QString posicao = edtPosicao->text().trimmed();
        if (!PosicaoNcmValida(posicao)) {
            ShowMessageBox(QStringLiteral("Informe a posição do NCM com 4 casas decimais ou mais"), windowTitle(),
                           MsgFlags::Information);
            edtPosicao->setFocus();
            return;
        }
        if (ShowMessageBox(QStringLiteral("Esta opção irá alterar PERMANENTEMENTE ") + linha.Assunto +
                               QStringLiteral("\n\nDeseja continuar?"),
                           windowTitle(), MsgFlags::Question) != MsgResult::Yes) {
            return;
        }
        const QList<TAjusteCampo> campos = pagina.Campos(linha, Empresa.CRT);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            AjustarPorPosicaoNcm(m_conexao, posicao, campos, QDate::currentDate());
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
}

void TfrmAjustePorNCM::Buscar(const TLinhaAjuste &linha)
{
    try {
        if (linha.Tipo == TTipoLinhaAjuste::NatReceita) {
            const bool pis = linha.Coluna == QLatin1String("idNatReceitaPIS");
            const QString cst = TPainelImpostos::Codigo(qobject_cast<TComboBoxEx2 *>(
                m_saida->Controle(pis ? QStringLiteral("cbCstPIS") : QStringLiteral("cbCstCOFINS"))));
            TNaturezaReceita n;
            if (BuscarNaturezaReceita(this, m_conexao, cst, ExecutarBusca, n)) {
                m_saida->MostrarNatReceita(linha, n.IdNatReceita, n.NatReceita);
            }
        } else if (linha.Coluna == QLatin1String("codCfop")) {
            QString cfop;
            if (BuscarCfopSaida(this, m_conexao, ExecutarBusca, cfop)) {
                m_saida->MostrarBusca(linha, cfop);
            }
        }
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
}

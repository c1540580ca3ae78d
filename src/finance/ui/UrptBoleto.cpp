#include "finance/ui/UrptBoleto.h"

#include "core/CodedItems.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "finance/ui/UBoletoImpresso.h"
#include "shell/ui/UBaseForm.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TrptBoleto::TrptBoleto(TConexao &conexao, const QString &caption, QWidget *parent) : QDialog(parent), m_conexao(conexao)
{
    setWindowTitle(caption);
    setModal(true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("Banco"), this));
    cbBanco = new TComboBoxEx2(this);
    cbBanco->setObjectName(QStringLiteral("cbBanco"));
    v->addWidget(cbBanco);
    m_extra = new QWidget(this);
    m_extra->setLayout(new QVBoxLayout);
    m_extra->layout()->setContentsMargins(0, 0, 0, 0);
    v->addWidget(m_extra);
    cbGerarRemessa = new QCheckBox(QStringLiteral("Gerar Arquivo de Remessa"), this);
    cbGerarRemessa->setObjectName(QStringLiteral("cbGerarRemessa"));
    v->addWidget(cbGerarRemessa);
    auto *pasta = new QHBoxLayout;
    edtCaminhoBanco = new QLineEdit(this);
    edtCaminhoBanco->setObjectName(QStringLiteral("edtCaminhoBanco"));
    edtCaminhoBanco->setReadOnly(true);
    btnCaminhoBanco = new QPushButton(QStringLiteral("..."), this);
    btnCaminhoBanco->setObjectName(QStringLiteral("btnCaminhoBanco"));
    btnCaminhoBanco->setAutoDefault(false);
    pasta->addWidget(edtCaminhoBanco);
    pasta->addWidget(btnCaminhoBanco);
    v->addLayout(pasta);
    auto *botoes = new QHBoxLayout;
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    botoes->addStretch();
    botoes->addWidget(BtnPrint);
    botoes->addWidget(BtnCancel);
    v->addLayout(botoes);
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnCaminhoBanco, &QPushButton::clicked, this, [this] { btnCaminhoBancoClick(); });
}

void TrptBoleto::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_carregado) {
        m_carregado = true;
        GuardHandler(this, "FormShow", [this] { Carregar(); });
    }
}

void TrptBoleto::Carregar()
{
    cbBanco->SetItems(ListFromQuery(m_conexao.Db(),
                                    QStringLiteral("SELECT idCaixa, descricao FROM caixas WHERE tipo = 'B' "
                                                   "ORDER BY idCaixa"),
                                    QStringLiteral("idCaixa"), false, QString(), QStringLiteral("descricao")));
    cbBanco->setCurrentIndex(-1);
    cbGerarRemessa->setChecked(CfgBool(m_conexao, Cfg::InfoGeral_GerarRemessa));
    edtCaminhoBanco->setText(CfgText(m_conexao, Cfg::InfoGeral_CaminhoBoletoBanco));
}

void TrptBoleto::btnCaminhoBancoClick()
{
    GuardHandler(this, "btnCaminhoBancoClick", [this] {
        const QString titulo = QStringLiteral("Selecionar pasta para arquivos do Banco.");
        const QString pasta = EscolherPasta ? EscolherPasta(this, titulo)
                                            : QFileDialog::getExistingDirectory(this, titulo, edtCaminhoBanco->text());
        if (!pasta.isEmpty()) {
            edtCaminhoBanco->setText(pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/'));
        }
    });
}

void TrptBoleto::BtnPrintClick()
{
    GuardHandler(this, "BtnPrintClick", [this] {
        TEmissaoBoleto e(m_conexao);
        e.Caption = windowTitle();
        e.BancoItem = cbBanco->currentIndex() < 0 ? QString() : cbBanco->currentText();
        e.GerarRemessa = cbGerarRemessa->isChecked();
        e.CaminhoBanco = edtCaminhoBanco->text();
        e.Imprimir = [this](const TEmissaoBoleto &x) {
            if (ImprimirBoletos) {
                ImprimirBoletos(x);
                return;
            }
            // The printed form through the report's preview, which prints on the chosen printer.
            const TBoletoImpresso boletos(x);
            TReport r;
            r.Titulo = windowTitle();
            boletos.MontarRelatorio(r);
            PrintReport(r, this, windowTitle(), true);
        };
        Configurar(e);
        try {
            e.Executar();
        } catch (...) {
            // What the issue wrote is undone by its own units; another screen's work stays.
            cbGerarRemessa->setChecked(e.GerarRemessa);
            throw;
        }
        cbGerarRemessa->setChecked(e.GerarRemessa);
        ArqRemessa = e.ArqRemessa;
    });
}

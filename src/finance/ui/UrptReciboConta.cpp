#include "finance/ui/UrptReciboConta.h"

#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UDestinoImpressao.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/EditEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "finance/UReciboConta.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// The hourglass for the time of one print.
struct UrptReciboConta_Ampulheta
{
    UrptReciboConta_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UrptReciboConta_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TrptReciboConta::TrptReciboConta(QWidget *parent, TConexao *conexao) : QDialog(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("rptReciboConta"));
    setWindowTitle(QStringLiteral("Recibo de Conta"));

    cbTipoImpressora = new TComboBoxEx2(this);
    cbTipoImpressora->setObjectName(QStringLiteral("cbTipoImpressora"));
    cbTipoImpressora->SetAutoDrop(false);
    cbTipoImpressora->SetItems(TReciboConta::TiposImpressao());
    lblPorta = new QLabel(QStringLiteral("Informe a porta ou o compartilhamento na rede"), this);
    lblPorta->setObjectName(QStringLiteral("lblPorta"));
    edtPorta = new TEditEx(this);
    edtPorta->setObjectName(QStringLiteral("edtPorta"));
    btnImprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);

    auto *box = new QVBoxLayout(this);
    box->addWidget(new QLabel(QStringLiteral("Tipo de Impressão"), this));
    box->addWidget(cbTipoImpressora);
    box->addWidget(lblPorta);
    box->addWidget(edtPorta);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnImprimir);
    botoes->addWidget(btnCancelar);
    box->addLayout(botoes);

    connect(cbTipoImpressora, &QComboBox::currentIndexChanged, this, [this] { atualizarPorta(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    atualizarPorta();
}

TConexao &TrptReciboConta::conexao() const
{
    if (m_conexao) {
        return *m_conexao;
    }
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

void TrptReciboConta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_executado && !event->spontaneous()) {
        Execute();
    }
}

void TrptReciboConta::atualizarPorta()
{
    const int tipo = cbTipoImpressora->currentIndex();
    const bool matricial = tipo == tirMatricialContinuo || tipo == tirMatricialBobina;
    lblPorta->setVisible(matricial);
    edtPorta->setVisible(matricial);
}

void TrptReciboConta::Execute()
{
    m_executado = true;
    TImpressoraMatricial *cfg = TConfigIni::GetInstance()->ImpressoraMatricial();
    cbTipoImpressora->setCurrentIndex(TReciboConta::TipoValido(cfg->Tipo()));
    edtPorta->setText(cfg->Porta());
    atualizarPorta();
}

bool TrptReciboConta::Imprimir()
{
    try {
        UrptReciboConta_Ampulheta ampulheta;
        const int tipo = TReciboConta::TipoValido(cbTipoImpressora->currentIndex());
        TImpressoraMatricial *cfg = TConfigIni::GetInstance()->ImpressoraMatricial();
        cfg->SetTipo(tipo);
        cfg->SetPorta(edtPorta->text());

        bool ok = false;
        const qint64 id = IdConta.trimmed().toLongLong(&ok);
        const std::optional<TDadosRecibo> dados =
            ok ? TReciboConta::Ler(conexao(), id) : std::optional<TDadosRecibo>();
        if (!dados) {
            ShowMessageBox(QStringLiteral("Não existe dados para exibir."), QStringLiteral("Aviso"),
                           MsgFlags::Warning);
            return false;
        }
        switch (tipo) {
        case tirA4:
        case tirA5: {
            TReport r;
            MontarPagina(r, *dados, tipo == tirA5);
            return PrintReport(r, this, windowTitle(), true);
        }
        case tirMatricialContinuo:
            ShowMessageBox(QStringLiteral("Tipo de impressão não disponível."), windowTitle(),
                           MsgFlags::Information);
            return false;
        default:
            break;
        }
        const QString porta = edtPorta->text().trimmed();
        if (porta.isEmpty()) {
            ShowMessageBox(QStringLiteral("Informa a porta da impressora."), windowTitle(), MsgFlags::Information);
            edtPorta->setFocus(Qt::OtherFocusReason);
            return false;
        }
        try {
            // Only an existing character device or a print queue; a file is never written.
            TDestinoImpressao::EnviarPara(porta, TReciboConta::BytesBobina(*dados, Empresa));
        } catch (const Exception &e) {
            ShowMessageBox(e.message(), windowTitle(), MsgFlags::Information);
            return false;
        }
        return true;
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Error);
        return false;
    }
}

void TrptReciboConta::MontarPagina(TReport &r, const TDadosRecibo &dados, bool a5)
{
    r.Titulo = QStringLiteral("RECIBO");
    r.CabecalhoPagina = false;
    r.Summary = false;
    r.Papel = a5 ? TReportPapel::A5 : TReportPapel::A4;
    r.Paisagem = a5;
    const TDadosRecibo d = dados;
    const TEmpresa empresa = Empresa;
    r.SetRows(std::make_unique<TFuncRows>([] { return 1; }, [](int, const QString &) { return QVariant(); }));
    r.AddBandaLivre(0, [d, empresa](QPainter &p, const QRectF &rect, const TReportDesenhoInfo &info) {
        const TParteRecibo pagador = TReciboConta::Pagador(d, empresa);
        const TParteRecibo emitente = TReciboConta::Emitente(d, empresa);
        const double x = rect.left() + 4;
        const double w = rect.width() - 8;
        double y = rect.top() + 3;
        auto linha = [&](const QString &texto, double pt, bool negrito, Qt::Alignment al = Qt::AlignLeft,
                         double altura = 5.5) {
            p.setFont(info.Fonte(pt, negrito));
            p.drawText(QRectF(x, y, w, altura), al | Qt::AlignVCenter | Qt::TextWordWrap, texto);
            y += altura;
        };
        p.setPen(QPen(Qt::black, 0));
        p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        linha(QStringLiteral("RECIBO"), 16, true, Qt::AlignHCenter, 9);
        p.setFont(info.Fonte(10, true));
        p.drawText(QRectF(x, y, w / 3, 6), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Nº: ") + TReciboConta::Numero(d));
        p.drawText(QRectF(x + w / 3, y, w / 3, 6), Qt::AlignHCenter | Qt::AlignVCenter,
                   QStringLiteral("VALOR: ") + TReciboConta::ValorTexto(d));
        p.drawText(QRectF(x + 2 * w / 3, y, w / 3, 6), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("DATA: ") + TReciboConta::DataTexto(d));
        y += 9;
        linha(QStringLiteral("Recebi(emos) de:"), 9, true);
        linha(pagador.Nome + QStringLiteral(" portador(a) do CPF\\CNPJ ") + pagador.Documento, 10, false);
        linha(QStringLiteral("A importância de:"), 9, true);
        linha(TReciboConta::ValorExtenso(d), 10, false, Qt::AlignLeft, 10);
        linha(QStringLiteral("Referente a:"), 9, true);
        linha(TReciboConta::ReferenteA(d), 10, false, Qt::AlignLeft, 15);
        y += 2;
        linha(QStringLiteral("EMITENTE"), 9, true);
        linha(emitente.Nome, 10, false);
        linha(QStringLiteral("CPF\\CNPJ: ") + emitente.Documento, 9, false, Qt::AlignLeft, 4.8);
        linha(QStringLiteral("Cidade: ") + emitente.Cidade + QStringLiteral(" - ") + emitente.UF, 9, false,
              Qt::AlignLeft, 4.8);
        linha(QStringLiteral("Bairro: ") + emitente.Bairro, 9, false, Qt::AlignLeft, 4.8);
        linha(QStringLiteral("Logradouro: ") + emitente.Logradouro, 9, false, Qt::AlignLeft, 4.8);
        linha(QStringLiteral("Número: ") + emitente.Numero, 9, false, Qt::AlignLeft, 4.8);
        linha(QStringLiteral("CEP: ") + emitente.CEP, 9, false, Qt::AlignLeft, 4.8);
        y += 3;
        linha(TReciboConta::LinhaLocalData(empresa, QDate::currentDate()), 10, false, Qt::AlignRight);
        y += 8;
        const double regua = w / 2;
        p.drawLine(QPointF(x + (w - regua) / 2, y), QPointF(x + (w + regua) / 2, y));
        y += 1;
        linha(emitente.Assinatura, 10, false, Qt::AlignHCenter);
    });
}

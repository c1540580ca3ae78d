#include "sales/ui/UrptVenda.h"

#include "core/Exception.h"
#include "core/NumberText.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/SpinEditEx.h"
#include "core/ui/UReport.h"
#include "core/ui/UReportPreview.h"
#include "database/UDM1.h"
#include "fiscal/uDtoVenda.h"
#include "sales/ui/UBotoesDialogo.h"
#include "shell/UVariaveisGlobais.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>

#include <algorithm>
#include <exception>

namespace {

// The wait cursor for the time of one print.
struct UrptVenda_Ampulheta
{
    UrptVenda_Ampulheta() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~UrptVenda_Ampulheta() { QApplication::restoreOverrideCursor(); }
};

const QString UrptVenda_Arial = FonteImpressao::Proporcional();
const QString UrptVenda_Courier = FonteImpressao::Monoespacada();

// The report's font; where the machine lacks the installed sans face the one that stands in for
// it may be wider, so it is narrowed to keep the captions inside their places.
QFont UrptVenda_Fonte(const TReportDesenhoInfo &info, double pt, bool negrito, const QString &familia)
{
    QFont f = info.Fonte(pt, negrito, familia);
    if (familia == UrptVenda_Arial && !QFontInfo(f).family().contains(UrptVenda_Arial, Qt::CaseInsensitive)) {
        f.setStretch(86);
    }
    return f;
}

void UrptVenda_Texto(QPainter &p, const TReportDesenhoInfo &info, const QRectF &r, const QString &texto, double pt,
                     bool negrito = false, Qt::Alignment al = Qt::AlignLeft, const QString &familia = UrptVenda_Arial)
{
    p.setFont(UrptVenda_Fonte(info, pt, negrito, familia));
    p.drawText(r, int(al | Qt::AlignVCenter), texto);
}

// The height in millimetres a text takes wrapped in `largura`.
double UrptVenda_AlturaTexto(const TReportDesenhoInfo &info, const QString &texto, double largura, double pt,
                             const QString &familia)
{
    if (texto.isEmpty() || !info.Dispositivo) {
        return 0;
    }
    const QFontMetricsF fm(UrptVenda_Fonte(info, pt, false, familia), const_cast<QPaintDevice *>(info.Dispositivo));
    return fm.boundingRect(QRectF(0, 0, largura, 1e6), int(Qt::TextWordWrap | Qt::AlignLeft), texto).height();
}

QString UrptVenda_V(Currency valor)
{
    return valor.toBrazilian(2, false);
}

QString UrptVenda_Parcelamento(const TVendaDto &v)
{
    return QStringLiteral("%1").arg(v.QtdeParcelas, 2, 10, QLatin1Char('0')) + QStringLiteral(" X ") +
           UrptVenda_V(v.VParcela);
}

// One row of the item table: every item of the sale, cancelled ones too.
struct UrptVenda_Linha
{
    int Item = 0;
    QString Nome;
    QString Unid;
    Currency Qtde;
    Currency ValUn;
    Currency vAcrescimo;
    Currency vDesconto;
    Currency vTotal;
    QString M2;
    bool Medidas = false;
};

// What one preparation prints, copied when it starts.
struct UrptVenda_Pagina
{
    std::vector<UrptVenda_Linha> Linhas;
    QStringList Empresa;
    QImage Logo;
    QDateTime Impressao;
    QString Titulo;
    QString Rotulo;
    QString Obs; // sPecas, the sale's remark and the extra remark
    bool Entrega = false;
    bool Veiculo = false;
    bool ZebraInicio = false;
};

const double UrptVenda_NomeLargura = 83.6;
const double UrptVenda_LinhaAltura = 5.0;
// The remark's lines (10-point sans) and where they begin in the summary band: under the totals
// of a proposal, at the band's top on a delivery receipt.
const double UrptVenda_ObsPasso = 4.2;
const double UrptVenda_ObsTopoProposta = 20.5;
const double UrptVenda_ObsTopoEntrega = 0.7;

} // namespace

TrptVenda::TrptVenda(QWidget *parent, TConexao *conexao) : QDialog(parent), m_conexao(conexao)
{
    setObjectName(QStringLiteral("rptVenda"));
    setWindowTitle(QStringLiteral("Proposta de venda"));
    QRLabel11.Caption = QStringLiteral("Descrição dos Produtos");

    cbTipoImpressora = new TComboBoxEx2(this);
    cbTipoImpressora->setObjectName(QStringLiteral("cbTipoImpressora"));
    cbTipoImpressora->SetAutoDrop(false);
    cbTipoImpressora->SetItems({QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Matricial (Contínuo)"),
                                QStringLiteral("Matricial (Bobina)"), QStringLiteral("MiniImpressora")});
    SpinEdit1 = new TSpinEditEx(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 999);
    SpinEdit1->setValue(1);
    lPorta = new QLabel(QStringLiteral("Informe a Impressora Matricial"), this);
    lPorta->setObjectName(QStringLiteral("lPorta"));
    cbImpressoraMatricial = new TComboBoxEx2(this);
    cbImpressoraMatricial->setObjectName(QStringLiteral("cbImpressoraMatricial"));
    cbImpressoraMatricial->SetAutoDrop(false);
    BtnPrint = new QPushButton(QStringLiteral("Imprimir"), this);
    BtnPrint->setObjectName(QStringLiteral("BtnPrint"));
    BtnPrint->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);

    DisporDialogoImpressao(this, cbTipoImpressora, SpinEdit1, lPorta, cbImpressoraMatricial, BtnPrint, BtnCancel);

    connect(cbTipoImpressora, &QComboBox::currentIndexChanged, this, [this] { atualizarPorta(); });
    connect(SpinEdit1, &QAbstractSpinBox::editingFinished, this, [this] {
        if (SpinEdit1->value() < 1) {
            SpinEdit1->setValue(1);
        }
    });
    connect(BtnPrint, &QPushButton::clicked, this, [this] { Imprimir(); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    atualizarPorta();
}

TrptVenda::~TrptVenda() = default;

TConexao &TrptVenda::conexao() const
{
    if (m_conexao) {
        return *m_conexao;
    }
    if (!DM1 || !DM1->ZConnection) {
        throw Exception(QStringLiteral("O módulo de dados não foi criado."));
    }
    return *DM1->ZConnection;
}

void TrptVenda::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_executado && !event->spontaneous()) {
        try {
            Execute();
        } catch (const std::exception &e) {
            ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
        }
    }
}

void TrptVenda::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (SpinEdit1->value() < 1) {
            SpinEdit1->setValue(1);
        }
        BtnPrint->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TrptVenda::atualizarPorta()
{
    const int tipo = cbTipoImpressora->currentIndex();
    const bool matricial = tipo == tivContinuo || tipo == tivBobina;
    lPorta->setVisible(matricial);
    cbImpressoraMatricial->setVisible(matricial);
}

void TrptVenda::Execute()
{
    m_executado = true;
    const int tipo = TConfigIni::GetInstance()->ImpressoraMatricial()->Tipo();
    cbTipoImpressora->setCurrentIndex(tipo >= tivA4 && tipo <= tivMiniImpressora ? tipo : tivA4);
    m_dadosVeiculo = CfgBool(conexao(), Cfg::vendas_HabilitarDadosVeiculo);
    atualizarPorta();
    QStringList nomes;
    LerImpressorasMatriciais(conexao(), QStringLiteral("TrptVenda.FormShow"), nomes, m_portas);
    cbImpressoraMatricial->SetItems(nomes);
    cbImpressoraMatricial->setCurrentIndex(-1);
}

bool TrptVenda::Imprimir()
{
    try {
        if (!fVenda) {
            throw Exception(QStringLiteral("TrptVenda.Imprimir: \rNenhuma venda para imprimir."));
        }
        if (SpinEdit1->value() < 1) {
            SpinEdit1->setValue(1);
        }
        UrptVenda_Ampulheta ampulheta;
        const int tipo = cbTipoImpressora->currentIndex() < 0 ? tivA4 : cbTipoImpressora->currentIndex();
        TConfigIni::GetInstance()->ImpressoraMatricial()->SetTipo(tipo);
        sPecas.clear();
        switch (tipo) {
        case tivA5:
            return imprimirPagina(true);
        case tivContinuo:
            return imprimirMatricial(false);
        case tivBobina:
            return imprimirMatricial(true);
        case tivMiniImpressora:
            return imprimirMiniImpressora();
        default:
            return imprimirPagina(false);
        }
    } catch (const std::exception &e) {
        ShowMessageBox(QString::fromUtf8(e.what()), windowTitle(), MsgFlags::Error);
    }
    return false;
}

bool TrptVenda::imprimirPagina(bool a5)
{
    m_relatorio = std::make_unique<TReport>();
    MontarRelatorio(*m_relatorio, a5);
    m_relatorio->Copias = SpinEdit1->value();
    return PrintReport(*m_relatorio, this, windowTitle(), true);
}

bool TrptVenda::imprimirMatricial(bool bobina)
{
    const int i = cbImpressoraMatricial->currentIndex();
    if (i < 0 || i >= m_portas.size()) {
        ShowMessageBox(QStringLiteral("Informa a porta da impressora."), windowTitle(), MsgFlags::Information);
        cbImpressoraMatricial->setFocus(Qt::OtherFocusReason);
        return false;
    }
    try {
        TImpressaoVendaDados d = LerDadosImpressaoVenda(*fVenda, TipoRelatorio, SpinEdit1->value(), conexao());
        d.ObsAdicional = CfgText(conexao(), Cfg::vendas_ObsAdicional, CfgPadrao2);
        sPecas = PecasVenda(*fVenda, false);
        GravarImpressoraMatricial(m_portas.at(i), bobina ? TextoBobinaVenda(d) : TextoContinuoVenda(d));
    } catch (const Exception &e) {
        ShowMessageBox(e.message(), windowTitle(), MsgFlags::Information);
        return false;
    }
    return true;
}

bool TrptVenda::imprimirMiniImpressora()
{
    try {
        const TImpressaoVendaDados d = LerDadosImpressaoVenda(*fVenda, TipoRelatorio, SpinEdit1->value(), conexao());
        sPecas = PecasVenda(*fVenda, false);
        return ImprimirReciboVenda(d);
    } catch (const std::exception &) {
        ShowMessageBox(QStringLiteral("Mini-Impressora Não CONECTADA"), windowTitle(), MsgFlags::Error);
    }
    return false;
}

bool TrptVenda::SalvarPDF(QString &Arquivo)
{
    if (!fVenda) {
        throw Exception(QStringLiteral("TrptVenda.SalvarPDF: \rNenhuma venda para imprimir."));
    }
    sPecas.clear();
    if (Arquivo.isEmpty()) {
        Arquivo = QStringLiteral("Proposta.pdf");
    }
    TReport r;
    MontarRelatorio(r, false);
    r.Copias = 1;
    r.ExportPDF(Arquivo);
    return true;
}

void TrptVenda::MontarRelatorio(TReport &r, bool a5)
{
    if (!fVenda) {
        throw Exception(QStringLiteral("TrptVenda: \rNenhuma venda para imprimir."));
    }
    const TVendaDto &v = *fVenda;
    auto pg = std::make_shared<UrptVenda_Pagina>();
    pg->Entrega = TipoRelatorio == trComprovanteEntrega;
    pg->Titulo = pg->Entrega ? QStringLiteral("Comprovante de Entrega") : QStringLiteral("Proposta de Venda");
    pg->Rotulo = QRLabel11.Caption;
    pg->Veiculo = m_dadosVeiculo;
    pg->Impressao = QDateTime::currentDateTime();
    pg->Logo = LoadReportLogo();
    TReportEmpresa e;
    e.RazaoSocial = Empresa.RazaoSocial + QStringLiteral(" - ") + Empresa.CNPJ;
    e.Logradouro = Empresa.Logradouro;
    e.Numero = Empresa.Numero;
    e.Bairro = Empresa.Bairro;
    e.Cidade = Empresa.Cidade;
    e.UF = Empresa.UF;
    e.Tel = Empresa.Tel;
    e.Email = Empresa.Email;
    pg->Empresa = ReportCompanyLines(e);
    for (const auto *item : v.Itens) {
        UrptVenda_Linha l;
        l.Item = item->IdItem;
        l.Nome = (QString::number(item->IdProduto) + QStringLiteral(" - ") + item->Nome).left(50);
        l.Unid = item->Un;
        l.Qtde = item->Qtde;
        l.ValUn = item->GetValUn(true);
        l.vAcrescimo = item->GetVAcrescimoTotal();
        l.vDesconto = item->GetVDescontoTotal();
        l.vTotal = item->GetTotal(true);
        l.M2 = item->GetM2();
        l.Medidas = !item->QtdeM2.isZero() || !item->AlturaM2.isZero() || !item->LarguraM2.isZero();
        pg->Linhas.push_back(l);
    }
    // The pieces of every listed item, whatever page it falls on.
    for (const UrptVenda_Linha &l : pg->Linhas) {
        if (l.Unid == QLatin1String("M2") && l.Medidas) {
            sPecas += QStringLiteral(" ") + l.Nome + QStringLiteral(" - ") + l.M2;
        }
    }
    pg->Obs = sPecas + v.Obs;
    const QString adicional = CfgText(conexao(), Cfg::vendas_ObsAdicional, CfgPadrao2);
    if (adicional != QLatin1String(" ")) {
        pg->Obs += QLatin1Char('\n') + adicional;
    }
    // The shade carries on from the last printing of this dialog.
    pg->ZebraInicio = gZebrado;
    if (pg->Linhas.size() % 2 == 1) {
        gZebrado = !gZebrado;
    }

    r.Titulo = pg->Titulo;
    r.CabecalhoPagina = false;
    r.Summary = false;
    r.MarginMm = 7;
    r.Papel = a5 ? TReportPapel::A5 : TReportPapel::A4;
    r.Paisagem = a5;
    const int n = int(pg->Linhas.size());
    r.SetRows(std::make_unique<TFuncRows>([n] { return n; }, [](int, const QString &) { return QVariant(); }));

    const TVendaDto *venda = fVenda;
    // Page header: the logo and the company.
    r.AddBandaLivre(
        22.2,
        [pg](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            if (!pg->Logo.isNull()) {
                p.drawImage(QRectF(rc.left(), rc.top(), 36.2, 22.2), pg->Logo);
            }
            for (int i = 0; i < pg->Empresa.size(); ++i) {
                UrptVenda_Texto(p, info, QRectF(rc.left() + 44.2, rc.top() + 0.5 + i * 4.3, 102.1, 4.3),
                                pg->Empresa.at(i), 9, i == 0, Qt::AlignHCenter);
            }
        },
        TReportBandaLugar::Cabecalho);
    // Title.
    r.AddBandaLivre(
        13.2,
        [pg, venda](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            const double x = rc.left();
            const double y = rc.top();
            UrptVenda_Texto(p, info, QRectF(x, y, rc.width(), 8), pg->Titulo, 16, true, Qt::AlignHCenter);
            UrptVenda_Texto(p, info, QRectF(x, y + 0.5, 60, 6),
                            QStringLiteral("Nº: ") + QStringLiteral("%1").arg(venda->IdVenda, 6, 10, QLatin1Char('0')),
                            12);
            UrptVenda_Texto(p, info, QRectF(x, y + 6.8, 60, 6),
                            QStringLiteral("Situação:") + StatusVendaTexto(venda->Status), 12);
            const QString dtVenda =
                QDateTime(venda->DtVenda, venda->HrVenda).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            UrptVenda_Texto(p, info, QRectF(rc.right() - 70, y + 0.5, 70, 6), QStringLiteral("Dt. Venda: ") + dtVenda,
                            10, false, Qt::AlignRight);
            UrptVenda_Texto(p, info, QRectF(rc.right() - 70, y + 6.8, 70, 6),
                            QStringLiteral("Dt. Impre: ") + pg->Impressao.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                            10, false, Qt::AlignRight);
        },
        TReportBandaLugar::Cabecalho);
    // The customer box.
    r.AddBandaLivre(
        pg->Entrega ? 33.6 : 28.0,
        [pg, venda](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            p.drawRect(rc.adjusted(0, 0.1, -0.1, -0.1));
            const TPessoaDto *c = venda->Cliente.get();
            const auto campo = [c](const QString TPessoaDto::*m) { return c ? c->*m : QString(); };
            QString cidade = campo(&TPessoaDto::Cidade);
            if (!campo(&TPessoaDto::Uf).isEmpty()) {
                cidade += QStringLiteral(", ") + campo(&TPessoaDto::Uf);
            }
            QString rua = campo(&TPessoaDto::Logradouro);
            if (!campo(&TPessoaDto::Numero).isEmpty()) {
                rua += QStringLiteral(", ") + campo(&TPessoaDto::Numero);
            }
            struct Linha
            {
                QString c1, v1, c2, v2;
            };
            std::vector<Linha> linhas = {
                {QStringLiteral("Cliente:"), campo(&TPessoaDto::Razaosocial), QStringLiteral("CPF\\CNPJ:"),
                 campo(&TPessoaDto::Cpfcnpj)},
                {QStringLiteral("Apelido:"), campo(&TPessoaDto::Nomefantasia), QStringLiteral("RG\\IE:"),
                 campo(&TPessoaDto::Rgie)},
                {QStringLiteral("Cidade:"), cidade, QStringLiteral("Bairro:"), campo(&TPessoaDto::Bairro)},
                {QStringLiteral("Logradouro:"), rua, QStringLiteral("Telefone:"), campo(&TPessoaDto::Tel)},
                {QStringLiteral("Complt."), campo(&TPessoaDto::Complemento), QStringLiteral("Celular:"),
                 campo(&TPessoaDto::Cel)},
            };
            if (pg->Veiculo) {
                linhas.push_back({QStringLiteral("Placa:"), venda->PlacaVeiculo, QStringLiteral("Chassi:"),
                                  venda->ChassiVeiculo});
            }
            const auto escrever = [&](double y, const Linha &l) {
                UrptVenda_Texto(p, info, QRectF(rc.left() + 0.5, y, 20.5, 3.8), l.c1, 10, true);
                UrptVenda_Texto(p, info, QRectF(rc.left() + 21.2, y, 86.5, 3.8), l.v1, 10);
                UrptVenda_Texto(p, info, QRectF(rc.left() + 108.2, y, 17.8, 3.8), l.c2, 10, true);
                UrptVenda_Texto(p, info, QRectF(rc.left() + 126.2, y, rc.width() - 126.7, 3.8), l.v2, 10);
            };
            for (size_t k = 0; k < linhas.size(); ++k) {
                escrever(rc.top() + 0.5 + 3.8 * double(k), linhas[k]);
            }
            if (pg->Entrega) {
                escrever(rc.top() + 23.3, {QStringLiteral("Entrada:"), UrptVenda_V(venda->VEntrada),
                                           QStringLiteral("Parcelas:"), UrptVenda_Parcelamento(*venda)});
            }
        },
        TReportBandaLugar::Cabecalho);
    // The heading over the items.
    r.AddBandaLivre(
        5.6,
        [pg](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            UrptVenda_Texto(p, info, rc, pg->Rotulo, 12, true, Qt::AlignHCenter);
        },
        TReportBandaLugar::Cabecalho);
    // Column heads.
    r.AddBandaLivre(
        5.6,
        [](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            p.fillRect(rc, QColor(192, 192, 192));
            p.drawRect(rc.adjusted(0, 0.1, -0.1, -0.1));
            const struct
            {
                double x;
                const char *texto;
            } heads[] = {{2.6, "ITEM"},   {13.0, "UNID"},     {22.2, "PRODUTO"}, {116.4, "QTDE"},
                         {133.3, "VAL. UN"}, {148.4, "VAL. DESC"}, {182.6, "VALOR"}};
            for (const auto &h : heads) {
                UrptVenda_Texto(p, info, QRectF(rc.left() + h.x, rc.top(), 30, rc.height()),
                                QString::fromUtf8(h.texto), 10, true);
            }
        },
        TReportBandaLugar::Cabecalho);
    // Item rows, growing with a name that wraps; the shade alternates from row to row.
    TReportBandaLivre &itens = r.AddBandaLivre(
        UrptVenda_LinhaAltura,
        [pg](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            const int i = info.Row.index;
            if (i < 0 || i >= int(pg->Linhas.size())) {
                return;
            }
            const UrptVenda_Linha &l = pg->Linhas[size_t(i)];
            const bool cinza = pg->ZebraInicio != (i % 2 == 1);
            p.fillRect(rc, cinza ? QColor(238, 238, 238) : QColor(Qt::white));
            p.drawLine(QPointF(rc.left(), rc.top()), QPointF(rc.left(), rc.bottom()));
            p.drawLine(QPointF(rc.right(), rc.top()), QPointF(rc.right(), rc.bottom()));
            const auto cel = [&](double x, double w, const QString &t, Qt::Alignment al) {
                UrptVenda_Texto(p, info, QRectF(rc.left() + x, rc.top() + 0.5, w, 4.0), t, 9, false, al,
                                UrptVenda_Courier);
            };
            cel(0.5, 10.6, QString::number(l.Item), Qt::AlignRight);
            cel(11.9, 9.5, l.Unid, Qt::AlignRight);
            p.setFont(info.Fonte(9, false, UrptVenda_Courier));
            p.drawText(QRectF(rc.left() + 22.2, rc.top() + 0.5, UrptVenda_NomeLargura, rc.height() - 0.5),
                       int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), l.Nome);
            cel(106.9, 19.1, CurrencyToText(l.Qtde), Qt::AlignRight);
            cel(126.7, 20.6, l.ValUn.toBrazilian(3, false), Qt::AlignRight);
            cel(148.4, 18.5, l.vDesconto.toBrazilian(3, false), Qt::AlignRight);
            cel(167.7, 27.0, l.vTotal.toBrazilian(2, true), Qt::AlignRight);
        });
    itens.Altura = [pg](const TReportDesenhoInfo &info) {
        const int i = info.Row.index;
        if (i < 0 || i >= int(pg->Linhas.size())) {
            return UrptVenda_LinhaAltura;
        }
        const double nome =
            UrptVenda_AlturaTexto(info, pg->Linhas[size_t(i)].Nome, UrptVenda_NomeLargura, 9, UrptVenda_Courier);
        return std::max(UrptVenda_LinhaAltura, nome + 1.0);
    };
    // Summary: the proposal's totals, or the remark alone on a delivery receipt. The remark is
    // drawn a line at a time at a fixed pitch below the totals, so that one longer than a page
    // breaks between its lines and each line prints once, on one page.
    const double obsLargura = 196 - 12.5;
    const double obsTopo = pg->Entrega ? UrptVenda_ObsTopoEntrega : UrptVenda_ObsTopoProposta;
    TReportBandaLivre &resumo = r.AddBandaLivre(
        30.4,
        [pg, venda, obsLargura, obsTopo](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            // The totals only on the page that shows the band's top: the parts on further pages
            // carry the remark's lines alone.
            const bool topo = info.NaFaixa(0, obsTopo);
            if (topo) {
                p.drawLine(QPointF(rc.left(), rc.top()), QPointF(rc.right(), rc.top()));
            }
            if (!pg->Entrega && topo) {
                double y = rc.top() + 0.5;
                const TPessoaDto *vend = venda->Vendedor.get();
                UrptVenda_Texto(p, info, QRectF(rc.left() + 0.5, y, 20, 4.5), QStringLiteral("Vendedor:"), 10, true);
                UrptVenda_Texto(p, info, QRectF(rc.left() + 21.2, y, 86, 4.5), vend ? vend->Razaosocial : QString(),
                                10);
                UrptVenda_Texto(p, info, QRectF(rc.left() + 108.2, y, 17, 4.5), QStringLiteral("Plano:"), 10, true);
                UrptVenda_Texto(p, info, QRectF(rc.left() + 126.2, y, rc.width() - 126.7, 4.5),
                                venda->PlanoVenda ? venda->PlanoVenda->Nome : QString(), 10);
                y += 5;
                const double w = rc.width() / 6;
                const QString cabecas[] = {QStringLiteral("Subtotal"), QStringLiteral("Frete:"),
                                           QStringLiteral("Desconto"), QStringLiteral("Entrada"),
                                           QStringLiteral("Parcelamento"), QStringLiteral("Total")};
                for (int k = 0; k < 6; ++k) {
                    UrptVenda_Texto(p, info, QRectF(rc.left() + k * w, y, w - 1, 4.5), cabecas[k], 10, true,
                                    Qt::AlignRight);
                }
                y += 4.8;
                const QString frete = (venda->TipoFrete != 0 ? QStringLiteral("CIF ") : QStringLiteral("FOB ")) +
                                      UrptVenda_V(venda->Frete);
                const QString valores[] = {UrptVenda_V(venda->GetSubTotal(true)), frete,
                                           UrptVenda_V(venda->GetVDescontoTotal()), UrptVenda_V(venda->VEntrada),
                                           UrptVenda_Parcelamento(*venda),
                                           UrptVenda_V(venda->GetTotal(true, true, true))};
                for (int k = 0; k < 6; ++k) {
                    UrptVenda_Texto(p, info, QRectF(rc.left() + k * w, y, w - 1, 4.5), valores[k],
                                    k == 1 ? 11 : (k == 4 ? 11 : 10), false, Qt::AlignRight,
                                    k == 4 ? UrptVenda_Courier : UrptVenda_Arial);
                }
                y += 5;
                UrptVenda_Texto(p, info, QRectF(rc.left() + 0.5, y, 22, 4.5), QStringLiteral("Peso Bruto"), 10, true);
                UrptVenda_Texto(p, info, QRectF(rc.left() + 23, y, 30, 4.5),
                                UrptVenda_V(venda->GetTotalPesoBruto()), 10);
                UrptVenda_Texto(p, info, QRectF(rc.left() + 60, y, 25, 4.5), QStringLiteral("Peso Líquido"), 10,
                                true);
                UrptVenda_Texto(p, info, QRectF(rc.left() + 86, y, 30, 4.5), UrptVenda_V(venda->GetTotalPesoLiquido()),
                                10);
            }
            if (info.NaFaixa(obsTopo, UrptVenda_ObsPasso)) {
                UrptVenda_Texto(p, info, QRectF(rc.left() + 0.5, rc.top() + obsTopo, 11.5, UrptVenda_ObsPasso),
                                QStringLiteral("OBS:"), 10, true);
            }
            const QFont fonte = UrptVenda_Fonte(info, 10, false, UrptVenda_Arial);
            p.setFont(fonte);
            ReportDesenharLinhas(p, info, rc, obsTopo, 12.5, obsLargura,
                                 ReportLinhasTexto(info, pg->Obs, fonte, obsLargura), UrptVenda_ObsPasso);
        },
        TReportBandaLugar::Fim);
    resumo.PassoMm = UrptVenda_ObsPasso;
    resumo.PassoInicioMm = obsTopo;
    resumo.Altura = [pg, obsLargura, obsTopo](const TReportDesenhoInfo &info) {
        const QStringList linhas =
            ReportLinhasTexto(info, pg->Obs, UrptVenda_Fonte(info, 10, false, UrptVenda_Arial), obsLargura);
        const double obs = obsTopo + double(std::max<qsizetype>(1, linhas.size())) * UrptVenda_ObsPasso;
        return pg->Entrega ? std::max(5.3, obs) : std::max(30.4, obs);
    };
    // Signatures.
    r.AddBandaLivre(
        18.0,
        [pg, venda](QPainter &p, const QRectF &rc, const TReportDesenhoInfo &info) {
            const double y = rc.top() + 0.5;
            UrptVenda_Texto(p, info, QRectF(rc.left() + 0.5, y, rc.width() - 1, 4.5),
                            pg->Entrega ? QStringLiteral("Declaro ter recebido os itens acima em perfeito estado e "
                                                         "conforme foi solicitado.")
                                        : QStringLiteral("De acordo com a proposta acima:"),
                            10);
            const double linha = y + 10.3;
            const auto assinatura = [&](double x, double w, const QString &nome) {
                p.drawLine(QPointF(rc.left() + x, linha), QPointF(rc.left() + x + w, linha));
                UrptVenda_Texto(p, info, QRectF(rc.left() + x, linha + 0.3, w, 4.5), nome, 10, false,
                                Qt::AlignHCenter);
            };
            if (!pg->Entrega) {
                assinatura(0, 83.6, venda->Vendedor ? venda->Vendedor->Razaosocial : QString());
            }
            assinatura(113.5, 81.2, venda->Cliente ? venda->Cliente->Razaosocial : QString());
        },
        TReportBandaLugar::Fim);
}
